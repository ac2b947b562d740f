#pragma once
// What the window says, after the message that ends an export, of the frames it could not read.
#include <string>

#include "UnreadableFrames.h"

// "其中 29 個影格無法讀取（第 32–60 格），各檔重複前一影格。"
std::string UnreadableNotice(const UnreadableFrames& frames);
