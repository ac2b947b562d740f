#include "FaultNotice.h"

// Every fault but the folder's is one of the video's open, whatever its kind or cause: the
// window has always said the one text of them all. Its frame files say theirs through the
// framework's exceptions, and a stream without a decoder its own box as its frames are asked for.
std::string FaultNotice(const VideoFault& fault)
{
    return fault.kind == VideoFault::Kind::CannotMakeFolder ? "無法新增資料夾" : "無法開啟影片檔";
}
