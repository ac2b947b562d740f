#pragma once
// The packets of one stream of an AVI file, through FFmpeg's "avi" demuxer whatever the file's
// name. Timestamps are the demuxer's: for video, the chunk's position in the stream counted
// from the stream header's start value, empty chunks included.
#include "Container.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace avifile {

class AviContainer : public Container {
public:
    // The stream at that index of the file found as AVI, its container opened where it was not.
    // The fault's FFmpeg cause: why FFmpeg cannot read the file as AVI, 0 where it has no stream
    // at that index.
    static Expected<std::unique_ptr<AviContainer>> Over(std::unique_ptr<ContainerFile> file, int streamIndex);

    // Where learnt: the ffmpeg command's rate for the file's first video stream; 0/0 otherwise.
    AVRational RateGuessed() const { return File().GuessedRate(); }

    // Reading also ends once this run has read more packets than the file could hold, so that
    // no damaged file keeps a reader going for ever: the fault's FFmpeg code is then 0, as it is
    // where the file, opened again, no longer has the stream.
    Expected<void> Read(AVPacket& packet) override;
    // The key frame the file's index names; the stream's start where it names none that far back.
    Expected<void> SeekToKeyFrame(std::int64_t timestamp) override;
    // By opening the file again, so that what the demuxer carries from chunk to chunk (a
    // palette) starts afresh.
    Expected<void> Restart() override { return Load(); }

    // From the file's index: the timestamp of the key frame at or before timestamp.
    std::optional<std::int64_t> KeyFrameAtOrBefore(std::int64_t timestamp) const;
    // The timestamp of the chunk whose picture is on view at timestamp: that chunk itself, or,
    // for an empty chunk, the last one before it that carries data (an empty chunk repeats the
    // picture before it). Nullopt when only empty chunks come first. Without an index in the
    // file every chunk is taken to carry data.
    std::optional<std::int64_t> PictureChunkFor(std::int64_t timestamp) const;

    // From the file's index: every chunk that carries a picture is marked a key frame. False
    // without an index in the file, which gives no way to know.
    bool EveryPictureKey() const;
    // Whether the file has an index, so that the two above tell what lies in the file.
    bool Indexed() const { return File().Opened() && File().IndexedEntries() > 0; }

private:
    AviContainer(std::unique_ptr<ContainerFile> file, int streamIndex)
        : Container(std::move(file)), streamIndex_(streamIndex)
    { }
    Expected<void> Load();
    AVStream* IndexedStream() const { return &File().Stream(); }

    struct Landing {
        std::int64_t pos;
        std::int64_t timestamp;
    };

    int streamIndex_;
    // After a seek, the key frame's chunk it goes to, until the first packet is read; from then
    // on, what the demuxer's timestamps are off by.
    std::optional<Landing> landing_;
    std::int64_t shift_ = 0;
};

}  // namespace avifile
