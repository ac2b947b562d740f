#include "Conversion.h"

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "FrameWriter.h"
#include "Interrupt.h"
#include "Playvideo.h"
#include "ProgressBar.h"
#include "UniqueFd.h"

namespace {

struct FrameReaderClose {
    void operator()(PGETFRAME reader) const { AVIStreamGetFrameClose(reader); }
};

// Why the file itself could not be read, as the system puts it.
std::string ReadFailure(const std::string& video)
{
    const UniqueFd file(::open(video.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return std::strerror(errno);
    return "not a regular file";
}

std::string OpenFailure(const std::string& video, TOpenFault fault)
{
    switch (fault) {
    case TOpenFault::CannotRead: return "cannot open: " + ReadFailure(video);
    case TOpenFault::NotAvi: return "not an AVI file, or its header is damaged";
    case TOpenFault::NoVideoStream: return "no video stream";
    case TOpenFault::UnreadableVideoStream: return "its video stream cannot be read";
    case TOpenFault::UnusableHeader: return "its video header gives no frame size or frame rate";
    case TOpenFault::None: break;
    }
    return "cannot open";
}

// The codec's four-character name from the stream header, when it is one.
std::string CodecName(const AVISTREAMINFOA& stream)
{
    std::string name;
    for (int shift = 0; shift < 32; shift += 8) name += static_cast<char>(stream.fccHandler >> shift & 0xFF);
    const bool printable =
        std::all_of(name.begin(), name.end(), [](char c) { return std::isprint(static_cast<unsigned char>(c)); });
    return printable ? " (" + name + ")" : "";
}

// Asked of the video-file layer directly: the reader's GetFrame would open a box about it.
bool HasDecoder(TMyAVI& reader)
{
    const std::unique_ptr<GetFrameObject, FrameReaderClose> frames(
        AVIStreamGetFrameOpen(reader.VideoStream.get(), reader.FrameFormat.get()));
    return frames != nullptr;
}

std::string WithClosingSlash(const std::string& folder) { return folder.ends_with('/') ? folder : folder + "/"; }

// The menu command's folder lies one level under the home folder; a folder named on the
// command line gets the folders it needs. Empty when the folder is there.
std::string MakeFolder(const std::string& folder, bool withParents)
{
    std::error_code error;
    if (withParents)
        std::filesystem::create_directories(folder, error);
    else
        std::filesystem::create_directory(folder, error);
    if (std::error_code unused; std::filesystem::is_directory(folder, unused)) return "";
    if (!error) error = std::make_error_code(std::errc::file_exists);
    return "cannot create folder " + folder + ": " + error.message();
}

// Frames that cannot be decoded repeat the one before, as in the window, and before the first
// decoded frame there is nothing to write. True when every frame was handed to the writer.
bool DecodeFrames(TMyAVI& reader, int frames, FrameWriter& writer)
{
    std::shared_ptr<const TBitmap> last;
    for (int i = 0; i < frames; ++i) {
        if (Interrupted()) return false;
        auto frame = std::make_shared<TBitmap>();
        reader.GetFrame(frame.get(), i);
        if (!frame->Empty()) last = std::move(frame);
        if (last && !writer.Write(i, last)) return false;
    }
    return true;
}

void DecodeAndWrite(const std::string& video, TMyAVI& reader, ProgressBar& progress, ConversionResult& result)
{
    const int frames = std::min(reader.FrameCount, kMaxFrameFiles);
    result.framesLeftOut = reader.FrameCount - frames;
    progress.Begin(video, frames);
    FrameWriter writer(result.folder, progress);
    const bool decodedAll = DecodeFrames(reader, frames, writer);
    const FrameWriter::Outcome written = writer.Finish();
    progress.End();
    result.filesWritten = written.filesWritten;
    if (!written.error.empty()) {
        result.outcome = ConversionResult::Outcome::Failed;
        result.error = written.error;
    } else if (written.interrupted || !decodedAll) {
        result.outcome = ConversionResult::Outcome::Interrupted;
    }
}

ConversionResult Failed(ConversionResult result, std::string cause)
{
    result.outcome = ConversionResult::Outcome::Failed;
    result.error = std::move(cause);
    return result;
}

}  // namespace

// The video is opened before its folder is made, so a file that is no video leaves no folder.
ConversionResult ConvertVideo(const std::string& video, const std::string& folder, ProgressBar& progress)
{
    ConversionResult result;
    result.folder = folder.empty() ? OutputFolderFor(video) : WithClosingSlash(folder);
    if (result.folder.empty()) return Failed(result, "its name gives no folder of its own; name one with --output");
    TMyAVI reader;
    if (!reader.OpenAVIFile(video)) return Failed(result, OpenFailure(video, reader.OpenFault));
    if (!HasDecoder(reader)) return Failed(result, "no decoder for its codec" + CodecName(*reader.StreamInfo));
    if (std::string error = MakeFolder(result.folder, !folder.empty()); !error.empty())
        return Failed(result, std::move(error));
    DecodeAndWrite(video, reader, progress, result);
    return result;
}
