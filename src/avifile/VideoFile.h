#pragma once
// A video file found and opened once, its container known by its content, for the reader of
// its kind to take over: AVI files the window's way (Vfw.h's AVIFileOpenFound), any other
// container MediaVideo's (MediaFile.h), so that finding out which costs no open of its own.
#include <functional>
#include <memory>
#include <string>

#include "Expected.h"
#include "Vfw.h"

namespace avifile {

class ContainerFile;
struct ContainerFileCloser {
    void operator()(ContainerFile* file) const;
};
using VideoFilePtr = std::unique_ptr<ContainerFile, ContainerFileCloser>;

// The regular file at path, opened, its container found. stopAsked, where given, ends any read
// of another container's file that waits or takes long once it says so. A folder, a FIFO or a
// device is never opened (NotRegularFile); CannotOpen with the system's or FFmpeg's cause.
Expected<VideoFilePtr> FindVideoFile(const std::string& path, std::function<bool()> stopAsked = {});
// FFmpeg reads the file as AVI.
bool ReadAsAvi(const ContainerFile& file);

}  // namespace avifile

// Beyond the platform's calls, as Vfw.h's: a file found as AVI, opened without opening it again.
// FFmpeg reads its streams first, as the ffmpeg command does: its reasons for refusing the file
// come before the header's (AVIERR_FILEOPEN), and its guess of the rate the command writes the
// first video stream's frames at is AVIStreamGuessedRate's.
HRESULT AVIFileOpenFound(PAVIFILE* file, avifile::VideoFilePtr found);
