/*
 * Passes openings and reads on to the file, and keeps the FFmpeg code of a failed opening to
 * answer later reads with.
 */
#include "Container.h"

namespace avifile {

Expected<void> Container::Reopen(const ContainerFile::Opening& opening)
{
    auto opened = file_->Open(opening);
    if (!opened) openFault_ = opened.error().ffmpeg;
    return opened;
}

Expected<void> Container::ReadFromFile(AVPacket& packet)
{
    if (!file_->Opened()) return Unreadable(openFault_);
    if (const auto read = file_->Read(packet); !read) return Unreadable(read.error().ffmpeg);
    return {};
}

}  // namespace avifile
