#pragma once
// The frames of a video that could not be read or decoded, and what their files hold instead,
// in words for the user.
#include <string>

#include "UnreadableFrames.h"

// "8 frames (13–20) could not be read; each file repeats the frame before"
std::string UnreadableText(const UnreadableFrames& frames);
