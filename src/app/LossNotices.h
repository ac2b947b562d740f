#pragma once
// What the window says, after the message that ends an export, of the frames it could not read.
#include <cstdint>
#include <string>

#include "UnreadableFrames.h"

// "其中 29 個影格無法讀取（第 32–60 格），各檔重複前一影格。"
std::string UnreadableNotice(const UnreadableFrames& frames);
// Pictures of other containers that did not decode, and so took no frame number:
// "有 2 張畫面無法解碼，不佔影格編號；各檔依序為可解碼的影格。"
std::string LostPicturesNotice(int lost);
// A file of another container cut off part-way: "檔案在標頭所列 40 個影格的第 24 格後中斷。"
std::string CutOffNotice(std::int64_t framesListed, std::int64_t framesInFile);
