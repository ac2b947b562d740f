#pragma once
// What the window says of a fault it is given, in its own words: the box names what could not be
// done, as the window always has, whatever FFmpeg or the system said beneath it.
#include <string>

#include "VideoFault.h"

// "無法新增資料夾" for the frames' folder, "無法開啟影片檔" for any fault of the video's open.
std::string FaultNotice(const VideoFault& fault);
