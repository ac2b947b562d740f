#include "UnreadableFrames.h"

void UnreadableFrames::Add(int number, bool fileWritten)
{
    ++count_;
    if (!fileWritten) ++withoutFile_;
    if (!runs_.empty() && runs_.back().second + 1 == number)
        runs_.back().second = number;
    else
        runs_.emplace_back(number, number);
}
