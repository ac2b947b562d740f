#pragma once
// A video opened through the video-file layer, every handle it gives held by the layer's own
// owners, so that a test that stops at a failed check leaves nothing open.
#include <cstdint>
#include <string>

#include "Files.h"
#include "VfwHandles.h"

namespace avitest {

// Takes a handle that a layer call gives through an out-parameter into its owner as the call
// returns, whatever the test checks next:
//     ASSERT_EQ(AVIFileOpenA(Owned(file), ...), AVIERR_OK);
// The owner holds it from the end of that statement on, not yet within it.
template <class Owner>
class Owned {
public:
    explicit Owned(Owner& owner) : owner_(owner) {}
    ~Owned() { owner_.reset(handle_); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    operator typename Owner::pointer*() { return &handle_; }

private:
    Owner& owner_;
    typename Owner::pointer handle_ = nullptr;
};

// A file's first video stream with one frame reader in the asked-for size (the stream's own by
// default), 24-bit uncompressed.
class OpenedVideo {
public:
    explicit OpenedVideo(const std::string& path, int width = 0, int height = 0);

    bool HasReader() const { return reader_ != nullptr; }
    PAVISTREAM Stream() const { return stream_.get(); }
    int Length() const { return static_cast<int>(streamInfo.dwLength); }

    // The reader's frame, valid until its next one.
    const BITMAPINFOHEADER* Frame(long position) const;
    // Another reader of the same format, with a decoder of its own.
    avifile::GetFramePtr NewReader() const;
    // As the program asks: a reader of its own for this one frame, copied out before it closes;
    // empty when there is no frame.
    Bytes FrameThroughNewReader(long position) const;

    static const std::uint8_t* Pixels(const BITMAPINFOHEADER* dib);

    AVIFILEINFOA fileInfo{};
    AVISTREAMINFOA streamInfo{};
    BITMAPINFOHEADER wanted{};

private:
    avifile::AviFilePtr file_;
    avifile::AviStreamPtr stream_;
    avifile::GetFramePtr reader_;
};

}  // namespace avitest
