#include "UnreadableText.h"

std::string UnreadableText(const UnreadableFrames& frames)
{
    const int count = frames.Count();
    const int withoutFile = frames.WithoutFile();
    const bool one = count == 1;
    std::string text =
        std::to_string(count) + (one ? " frame (" : " frames (") + RunList(frames, ", ") + ") could not be read; ";
    const int repeated = count - withoutFile;
    if (withoutFile == 0) return text + (one ? "its file repeats" : "each file repeats") + " the frame before";
    if (repeated == 0)
        return text + (one ? "it has no file" : "they have no files") + ": no frame before could be read";
    const std::string first =
        withoutFile == 1 ? "the first has no file" : "the first " + std::to_string(withoutFile) + " have no files";
    return text + first + ", no frame before could be read; each file of the other " + std::to_string(repeated) +
           " repeats the frame before";
}
