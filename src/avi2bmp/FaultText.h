#pragma once
// A fault said in the converter's words, with FFmpeg's or the system's words for its cause.
#include <string>

#include "VideoFault.h"

std::string Described(const VideoFault& fault);
// FFmpeg's or the system's words for the cause alone; empty when there is none.
std::string CauseOf(const VideoFault& fault);

// Not one of so many frames could be read, with the last one's cause where there is one.
std::string NoneReadText(int frames, const VideoFault& lastFault);
