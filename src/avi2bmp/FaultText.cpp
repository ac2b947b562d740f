/*
 * Puts a VideoFault into words for the user. Described picks a phrase by the fault's kind and,
 * where a cause may be known, has WithCause add what CauseOf finds in the error codes. Which other
 * fields are read, such as sizes, path or detail, depends on the kind. The results are fragments
 * without a capital or a full stop, so that a caller can set them after other words.
 */
#include "FaultText.h"

#include <cstring>

#include "EscapedName.h"
#include "VideoSource.h"

// A code of 0 means not set. The system's error is asked first, so it wins when both codes are
// there.
std::string CauseOf(const VideoFault& fault)
{
    // The text is copied into the returned string at once, since a later strerror call may
    // overwrite it.
    if (fault.systemError != 0) return std::strerror(fault.systemError);
    if (fault.ffmpeg != 0) return FFmpegErrorText(fault.ffmpeg);
    return "";
}

namespace {

// With a missing file, "cannot open" becomes "cannot open: No such file or directory"; without a
// cause no colon is left hanging.
std::string WithCause(const std::string& what, const VideoFault& fault)
{
    const std::string cause = CauseOf(fault);
    return cause.empty() ? what : what + ": " + cause;
}

}  // namespace

std::string Described(const VideoFault& fault)
{
    using Kind = VideoFault::Kind;
    // There is no default, so a compiler that checks switches over enums can point out a kind
    // added without words.
    switch (fault.kind) {
    case Kind::None: return "";
    case Kind::CannotOpen: return WithCause("cannot open", fault);
    case Kind::NotRegularFile: return "cannot open: not a regular file";
    case Kind::NotAvi: return "not an AVI file, or its header is damaged";
    case Kind::NoVideoStream: return "no video stream";
    case Kind::UnreadableVideoStream: return WithCause("its video stream cannot be read", fault);
    case Kind::UnusableHeader: return "its video header gives no frame size or frame rate";
    case Kind::CannotReadStreams: return WithCause("cannot read its streams", fault);
    case Kind::FrameSizeRefused:
        return "its frame size " + std::to_string(fault.width) + " × " + std::to_string(fault.height) +
               " is not one of 1 to 16384 pixels a side";
    case Kind::FrameSizeTooLarge:
        return "its frame size " + std::to_string(fault.width) + "×" + std::to_string(fault.height) +
               " is larger than FFmpeg decodes";
    // Width and height are the header's, frameWidth and frameHeight those of the frames: "its
    // header gives 640×480, its frames are 320×240".
    case Kind::HeaderSizeUnlikeFrames:
        return "its header gives " + std::to_string(fault.width) + "×" + std::to_string(fault.height) +
               ", its frames are " + std::to_string(fault.frameWidth) + "×" + std::to_string(fault.frameHeight);
    case Kind::NoDecoder: return "no decoder for its codec" + (fault.detail.empty() ? "" : " (" + fault.detail + ")");
    case Kind::CannotOpenDecoder: return WithCause("cannot open its decoder", fault);
    case Kind::CannotTurn: return "cannot turn frames of pixel format " + fault.detail;
    case Kind::NotEnoughMemory: return "not enough memory";
    case Kind::FrameUnreadable: return WithCause("a frame could not be read", fault);
    case Kind::CannotMakeFolder: return WithCause("cannot create folder " + EscapedName(fault.path), fault);
    // Made or written, to the user it is a file that could not be written.
    case Kind::CannotCreateFile:
    case Kind::CannotWriteFile: return WithCause("cannot write " + EscapedName(fault.path), fault);
    case Kind::CannotConvertFrame:
        return WithCause("cannot convert frame " + std::to_string(fault.frame) + " for " + EscapedName(fault.path),
                         fault);
    }
    // Reached only by a value that no case names.
    return WithCause("failed", fault);
}

// Takes the cause alone and not Described, whose words for an unreadable frame would say the same
// thing twice.
std::string NoneReadText(int frames, const VideoFault& lastFault)
{
    std::string text = frames == 1 ? "its one frame could not be read"
                                   : "none of its " + std::to_string(frames) + " frames could be read";
    if (const std::string cause = CauseOf(lastFault); !cause.empty()) text += ": " + cause;
    return text;
}
