#pragma once
// Our video-file layer: AVI files, their streams and their frames as packed 24-bit DIBs.
// Callers see plain records and opaque handles only; how files are parsed and frames decoded
// stays inside the layer.
#include <cstdint>
#include <string>

#include "DibLayout.h"
#include "WantedFrames.h"

// ---- Identifiers ----------------------------------------------------------------------------

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

constexpr bool operator==(const GUID& a, const GUID& b)
{
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3;
}

// The class of the standard AVI file handler: naming it reads a file as AVI whatever its name.
constexpr GUID CLSID_AVIFile = {0x00020000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Four characters read as one little-endian number, as they lie in the file.
using FOURCC = std::uint32_t;
constexpr FOURCC mmioFOURCC(char a, char b, char c, char d)
{
    return static_cast<FOURCC>(static_cast<unsigned char>(a)) |
           static_cast<FOURCC>(static_cast<unsigned char>(b)) << 8 |
           static_cast<FOURCC>(static_cast<unsigned char>(c)) << 16 |
           static_cast<FOURCC>(static_cast<unsigned char>(d)) << 24;
}
constexpr FOURCC streamtypeVIDEO = mmioFOURCC('v', 'i', 'd', 's');

// Open mode: read, without locking others out. The layer only ever reads.
constexpr unsigned OF_SHARE_DENY_NONE = 0x40;

// ---- Status codes ---------------------------------------------------------------------------

using HRESULT = long;
constexpr HRESULT AVIERR_OK = 0;
constexpr HRESULT AVIERR_BADPARAM = -1;  // a null or out-of-range argument
constexpr HRESULT AVIERR_BADHANDLE = -2;  // a null handle
constexpr HRESULT AVIERR_NOTINIT = -3;  // AVIFileInit has not been called
constexpr HRESULT AVIERR_UNSUPPORTED = -4;  // a file handler other than CLSID_AVIFile
constexpr HRESULT AVIERR_FILEOPEN = -5;  // the file is missing or cannot be read
constexpr HRESULT AVIERR_BADFORMAT = -6;  // not an AVI file, damaged, or a frame size refused
constexpr HRESULT AVIERR_NODATA = -7;  // no stream of that type and occurrence
constexpr HRESULT AVIERR_FRAMESIZE = -8;  // the video stream's frames decode to another size than its header gives

// ---- Why a call failed ----------------------------------------------------------------------
// A call's result says that it failed; the calling thread's last error says why, where FFmpeg or
// the system gave the reason. Each call that reads the file, decodes or converts sets it, and
// only those: AVIFileOpenA, AVIFileGetStream, AVIStreamGetFrameOpen, AVIStreamGetFrame,
// AVIStreamGetFrameInto, AVIStreamGetDecodedFrame and AVIDecodedFrameConvertInto. It holds
// FFmpeg's error code (an AVERROR, below 0; a system error as AVERROR(errno), so a missing file
// gives AVERROR(ENOENT)) when that was the reason; 0 when the call succeeded, so that no cause
// outlives the failure it belongs to, and 0 when the layer refused on its own findings (a null
// or out-of-range argument, a damaged header value, a refused frame size, no frame at that
// position), which the call's result names. Threads never see each other's.
long AVIGetLastError();
// FFmpeg's words for such a code, as av_strerror gives them ("No such file or directory");
// empty for 0.
std::string AVIErrorText(long code);

// ---- Records --------------------------------------------------------------------------------

struct AVIFILEINFOA {
    std::uint32_t dwMaxBytesPerSec;
    std::uint32_t dwFlags;
    std::uint32_t dwCaps;
    std::uint32_t dwStreams;
    std::uint32_t dwSuggestedBufferSize;
    std::uint32_t dwWidth;  // the main header's frame size
    std::uint32_t dwHeight;
    std::uint32_t dwScale;  // time of one frame: dwScale / dwRate seconds
    std::uint32_t dwRate;
    std::uint32_t dwLength;  // the total frame count: the extended header's, else the main header's
    std::uint32_t dwEditCount;
    char szFileType[64];
};
static_assert(sizeof(AVIFILEINFOA) == 108);

struct RECT {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

struct AVISTREAMINFOA {
    FOURCC fccType;
    FOURCC fccHandler;
    std::uint32_t dwFlags;
    std::uint32_t dwCaps;
    std::uint16_t wPriority;
    std::uint16_t wLanguage;
    std::uint32_t dwScale;  // the stream header's own rate and scale, unreduced
    std::uint32_t dwRate;
    std::uint32_t dwStart;
    std::uint32_t dwLength;  // the stream header's length, in its own units (frames for video)
    std::uint32_t dwInitialFrames;
    std::uint32_t dwSuggestedBufferSize;
    std::uint32_t dwQuality;
    std::uint32_t dwSampleSize;
    RECT rcFrame;
    std::uint32_t dwEditCount;
    std::uint32_t dwFormatChangeCount;
    char szName[64];
};
static_assert(sizeof(AVISTREAMINFOA) == 140);

constexpr std::uint32_t BI_RGB = 0;

struct BITMAPINFOHEADER {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;  // positive: rows stored bottom-up
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// The format of 24-bit frames of width x height, bottom-up, as frame readers are asked for them.
constexpr BITMAPINFOHEADER Dib24Format(int width, int height)
{
    BITMAPINFOHEADER format{};
    format.biSize = sizeof(BITMAPINFOHEADER);
    format.biWidth = width;
    format.biHeight = height;
    format.biPlanes = 1;
    format.biBitCount = 24;
    format.biCompression = BI_RGB;
    format.biSizeImage = static_cast<std::uint32_t>(dib::PixelBytes(width, height));
    return format;
}

// ---- Handles --------------------------------------------------------------------------------
// Each handle is an object the caller owns from the call that gives it until its release call.

struct AviFileObject;
struct AviStreamObject;
struct GetFrameObject;
using PAVIFILE = AviFileObject*;
using PAVISTREAM = AviStreamObject*;
using PGETFRAME = GetFrameObject*;
struct DecodedFrameObject;
using PDECODEDFRAME = DecodedFrameObject*;

// ---- Calls ----------------------------------------------------------------------------------

// Makes the layer ready; each call is paired with one AVIFileExit.
void AVIFileInit();
void AVIFileExit();

// Opens a file for reading. handler must be CLSID_AVIFile (or null, which means the same): the
// file is read as AVI whatever its name. Frame sizes beyond 16384 x 16384 are refused.
HRESULT AVIFileOpenA(PAVIFILE* file, const char* name, unsigned mode, const GUID* handler);
// The occurrence-th stream (from 0) of the given type, or of any type for type 0.
// A video stream's first frame is decoded to check that its frames have the header's size (a
// header may give up to a coded picture's 16-pixel blocks more): frames scaled up to a lying
// header's size would fill a disk from a small file. AVIERR_FRAMESIZE otherwise.
HRESULT AVIFileGetStream(PAVIFILE file, PAVISTREAM* stream, FOURCC type, long occurrence);
// After AVIERR_FRAMESIZE: the size the video stream's first frame decoded to. False before.
bool AVIFileGetDecodedFrameSize(PAVIFILE file, int* width, int* height);
// For a file opened again by one more reader of a video whose stream opened, and so was
// checked, already: AVIFileGetStream then decodes no first frame for it.
void AVIFileSkipFrameSizeCheck(PAVIFILE file);
// Copy at most size bytes of the record.
HRESULT AVIFileInfoA(PAVIFILE file, AVIFILEINFOA* info, long size);
HRESULT AVIStreamInfoA(PAVISTREAM stream, AVISTREAMINFOA* info, long size);

// A reader that decodes the video stream's frames into the wanted format (24 bits a pixel,
// BI_RGB, bottom-up, at most 16384 x 16384), or null when no decoder can.
PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM stream, const BITMAPINFOHEADER* wanted);
// The frame at position (display order, from 0) as a packed DIB: its header, then the rows.
// Null when the frame cannot be read or decoded. The memory stays valid until the next
// AVIStreamGetFrame on the same stream or until the reader is closed.
const void* AVIStreamGetFrame(PGETFRAME reader, long position);
HRESULT AVIStreamGetFrameClose(PGETFRAME reader);

// Beyond the platform's calls. How many threads the stream's decoder may use where its codec
// can use them, asked before the stream's first frame reader opens: 0, as without the call,
// for FFmpeg's own choice from the cores; 1 for readers that run side by side, one per core,
// and would otherwise decode frames ahead that they then skip. False once the decoder is made.
bool AVIStreamSetDecoderThreads(PAVISTREAM stream, int threads);
// The frames the reader is going to be asked for, in order, so that its decoder may leave the
// pictures of others undecoded where no other picture refers to them (H.264's B-frames that are
// no reference); the frames it gives stay those of decoding every picture.
void AVIStreamGetFrameWant(PGETFRAME reader, const avifile::WantedFrames& frames);
// For readers that keep frames in memory of their own:
// AVIStreamGetFrame's pixel rows alone (biSizeImage bytes of the reader's format), written
// straight into pixels. False, with pixels as they were, when the frame cannot be read or decoded.
bool AVIStreamGetFrameInto(PGETFRAME reader, long position, void* pixels);
// For readers that convert frames on another thread than the one decoding them, so that the
// decoder goes on to the next frame meanwhile: the frame at position, decoded and held apart
// from the reader until AVIDecodedFrameRelease, whatever the reader decodes next. Null when the
// frame cannot be read or decoded.
PDECODEDFRAME AVIStreamGetDecodedFrame(PGETFRAME reader, long position);
// Its pixel rows in its reader's format, as AVIStreamGetFrameInto writes them. The frames of
// one reader are converted one at a time, on any thread, even after the reader is closed.
// False, with pixels as they were, when the frame's pixels cannot be converted.
bool AVIDecodedFrameConvertInto(PDECODEDFRAME frame, void* pixels);
void AVIDecodedFrameRelease(PDECODEDFRAME frame);
// What the decoder said of a held frame: whether its picture is a key frame, its type as
// FFmpeg's tools name it ('I', 'P', 'B', ...; '-' where the decoder gave none), and the
// position whose picture it is, which is the one asked for or, where that position carries no
// picture of its own (an empty chunk), the last one before it that does.
struct DECODEDFRAMEINFO {
    bool keyFrame;
    char pictureType;
    long picturePosition;
};
bool AVIDecodedFrameInfo(PDECODEDFRAME frame, DECODEDFRAMEINFO* info);
// For the first video stream of a file from AVIFileOpenFound (VideoFile.h): FFmpeg's guess of the rate its
// frames are written at, from their timestamps and codec, which may be below the header's
// rate; 0/0 where it finds none, and for every other stream.
bool AVIStreamGuessedRate(PAVISTREAM stream, int* rate, int* scale);
// True when the file's index marks every picture of the stream as a key frame, so that each
// frame decodes on its own from wherever a reader starts. False without an index.
bool AVIStreamEveryFrameKey(PAVISTREAM stream);
// The position (from 0) of the last frame at or before position that the file's index marks a
// key frame, from which a reader decodes the frames up to position; 0 where it names none, and
// where the palette may change: a change lies in a chunk of its own, which only decoding from
// the start reads.
long AVIStreamKeyFrameAtOrBefore(PAVISTREAM stream, long position);
// What the file's index tells of the chunk at position (from 0) without decoding it: whether it
// is marked a key frame, and the position whose picture it shows: its own, or for an empty
// chunk the last one before it that carries data, -1 where only empty chunks come first.
// False where only decoding can tell: without an index in the file, where the palette may
// change, and for codecs whose packets alone do not tell their pictures (a screen capture's
// chunk may bring none) or their key frames as the decoder marks them.
struct AVICHUNKINFO {
    bool keyFrame;
    long picturePosition;
};
bool AVIStreamChunkInfo(PAVISTREAM stream, long position, AVICHUNKINFO* info);

// Release a handle; each gives the references left, which is always 0: handles are not shared.
unsigned long AVIStreamRelease(PAVISTREAM stream);
unsigned long AVIFileRelease(PAVIFILE file);
