#include "FaultNotice.h"

// The window is given no other faults than these two: its frame files say theirs through the
// framework's exceptions.
std::string FaultNotice(const VideoFault& fault)
{
    return fault.kind == VideoFault::Kind::CannotMakeFolder ? "無法新增資料夾" : "無法開啟影片檔";
}
