#pragma once
// What a decoder says of damage as it meets it, heard where it is said. Frame threads conceal a
// damaged picture on the thread that decodes it, after the pictures leaning on it have begun, and
// the picture's own error flags reach the frame given out only by chance; the decoder's message
// that it concealed, or failed, comes before the picture is done, whichever thread said it.
#include "FFmpegHandles.h"

#include <atomic>

namespace avifile {

// From now on, what the decoder of codec (its frame threads' copies included) says of damage sets
// heard. heard must outlive the codec's context.
void HearComplaints(AVCodecContext& codec, std::atomic<bool>& heard);

}  // namespace avifile
