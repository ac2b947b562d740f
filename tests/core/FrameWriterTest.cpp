// Frame files written by one writer, by several side by side, or on the caller's thread: each
// holds its own frame, they appear in the order of their names, and a failure or a stop part-way
// leaves the first files, complete, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

#include "FrameNames.h"
#include "FrameWriter.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 40;
constexpr int kWidth = 16;
constexpr int kHeight = 8;
constexpr std::size_t kHeaders = 54;
// The video's frame number of file i is kFirstNumber + i: frames chosen from the middle.
constexpr int kFirstNumber = 101;

struct Writers {
    std::string name;
    PipelineThreads threads;
    int count;
};

void PrintTo(const Writers& writers, std::ostream* out) { *out << writers.name; }

std::vector<std::string> Numbered(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(FrameFileName(i));
    return names;
}

// Every frame's bytes its own.
std::vector<std::shared_ptr<const FrameBuffer>> PatternFrames()
{
    std::vector<std::shared_ptr<const FrameBuffer>> frames;
    for (int i = 0; i < kFrames; ++i) {
        auto frame = std::make_shared<FrameBuffer>(kWidth, kHeight);
        for (std::size_t b = 0; b < frame->Size(); ++b) frame->Pixels()[b] = static_cast<std::uint8_t>(i * 7 + b);
        frames.push_back(std::move(frame));
    }
    return frames;
}

// The frame files a folder shows: hidden ones and folders left out.
std::vector<std::string> ShownFiles(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const std::string& name : FilesIn(folder))
        if (!name.starts_with(".") && fs::is_regular_file(folder / name)) names.push_back(name);
    return names;
}

class FrameWriting : public ::testing::TestWithParam<Writers> {
protected:
    // Writes the frames until the writer refuses one; its outcome. Each time a file is said to be
    // done, the files in the folder must be the first ones, that one among them.
    FrameWriter::Outcome WriteAll()
    {
        FrameWriter writer(
            Slashed(), 4,
            [this](int done) {
                const std::vector<std::string> shown = ShownFiles(folder_);
                const std::lock_guard lock(mutex_);
                dones_.push_back(done);
                const int count = static_cast<int>(shown.size());
                if (shown != Numbered(count) || count < done) outOfTurn_ = true;
                if (done >= stopAfter_) stop_ = true;
            },
            [this] { return stop_.load(); }, GetParam().threads, GetParam().count);
        for (int i = 0; i < kFrames; ++i)
            if (!writer.Write(i, kFirstNumber + i, frames_[static_cast<std::size_t>(i)])) break;
        return writer.Finish();
    }

    std::string Slashed() const { return folder_.string() + "/"; }

    // Each file of the first count holds its own frame, complete.
    void ExpectFramesInFiles(int count) const
    {
        for (int i = 0; i < count; ++i) {
            const Bytes file = ReadFile(folder_ / FrameFileName(i));
            const auto& frame = *frames_[static_cast<std::size_t>(i)];
            ASSERT_EQ(file.size(), kHeaders + frame.Size()) << i;
            EXPECT_EQ(file[0], 'B');
            EXPECT_EQ(file[1], 'M');
            EXPECT_TRUE(std::equal(file.begin() + kHeaders, file.end(), *frame.ConvertedPixels())) << i;
        }
    }

    // The files were said done in the order of their names, each once, and never before the
    // files before them were in the folder.
    void ExpectDoneInTurn(int count)
    {
        const std::lock_guard lock(mutex_);
        std::vector<int> expected;
        for (int i = 1; i <= count; ++i) expected.push_back(i);
        EXPECT_EQ(dones_, expected);
        EXPECT_FALSE(outOfTurn_);
    }

    ScratchFolder scratch_;
    const fs::path folder_ = scratch_.path();
    std::vector<std::shared_ptr<const FrameBuffer>> frames_ = PatternFrames();
    int stopAfter_ = kFrames + 1;  // the files done when the run is asked to stop
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<int> dones_;
    bool outOfTurn_ = false;
};

TEST_P(FrameWriting, EveryFileHoldsItsFrameAndAppearsAfterThoseBefore)
{
    const FrameWriter::Outcome outcome = WriteAll();
    EXPECT_EQ(outcome.filesWritten, kFrames);
    EXPECT_FALSE(outcome.fault);
    EXPECT_FALSE(outcome.interrupted);
    EXPECT_EQ(FilesIn(folder_), Numbered(kFrames));  // no hidden part of a file left
    ExpectFramesInFiles(kFrames);
    ExpectDoneInTurn(kFrames);
}

// A file after the one that failed may be written already when it fails; it goes unseen. The
// one named is the first in turn, whichever failed first.
TEST_P(FrameWriting, AFileThatCannotBeWrittenLeavesTheFilesBeforeItAlone)
{
    fs::create_directory(folder_ / "0013.bmp");
    fs::create_directory(folder_ / "0016.bmp");
    const FrameWriter::Outcome outcome = WriteAll();
    EXPECT_EQ(outcome.fault.kind, VideoFault::Kind::CannotCreateFile);
    EXPECT_EQ(outcome.fault.systemError, EISDIR);
    EXPECT_EQ(outcome.fault.path, Slashed() + "0013.bmp");
    EXPECT_EQ(outcome.filesWritten, 12);
    std::vector<std::string> left = Numbered(13);
    left.push_back("0016.bmp");
    EXPECT_EQ(FilesIn(folder_), left);
    ExpectFramesInFiles(12);
    ExpectDoneInTurn(12);
}

// Frames handed over with their pixels still to convert are converted by whoever saves them,
// each once; one that cannot be converted fails its file with FFmpeg's cause and the frame's
// number, as a file that cannot be written does, and leaves the files before it.
TEST_P(FrameWriting, PixelsLeftToConvertAreConvertedWhereSaved)
{
    constexpr int kUnconvertible = 12;
    constexpr int kNoMemory = -12;  // AVERROR(ENOMEM)
    std::vector<std::atomic<int>> conversions(kFrames);
    std::vector<std::shared_ptr<const FrameBuffer>> later;
    for (int i = 0; i < kFrames; ++i) {
        const std::shared_ptr<const FrameBuffer> pattern = frames_[static_cast<std::size_t>(i)];
        auto frame = std::make_shared<FrameBuffer>(kWidth, kHeight);
        frame->ConvertLater([&conversions, pattern, i](std::uint8_t* pixels) -> Expected<void> {
            ++conversions[static_cast<std::size_t>(i)];
            if (i == kUnconvertible) return FaultOf(VideoFault::Kind::CannotConvertFrame, kNoMemory);
            const std::uint8_t* from = *pattern->ConvertedPixels();
            std::copy(from, from + pattern->Size(), pixels);
            return {};
        });
        later.push_back(std::move(frame));
    }
    frames_ = later;
    const FrameWriter::Outcome outcome = WriteAll();
    EXPECT_EQ(outcome.fault.kind, VideoFault::Kind::CannotConvertFrame);
    EXPECT_EQ(outcome.fault.ffmpeg, kNoMemory);
    EXPECT_EQ(outcome.fault.frame, kFirstNumber + kUnconvertible);
    EXPECT_EQ(outcome.fault.path, Slashed() + "0013.bmp");
    EXPECT_EQ(outcome.filesWritten, kUnconvertible);
    EXPECT_EQ(FilesIn(folder_), Numbered(kUnconvertible));
    ExpectFramesInFiles(kUnconvertible);
    ExpectDoneInTurn(kUnconvertible);
    for (int i = 0; i < kFrames; ++i) EXPECT_LE(conversions[static_cast<std::size_t>(i)].load(), 1) << i;
}

// Asked to stop, the files in hand are finished and no other begun: those left are the first
// ones, complete, with no gap, however the writers' files came in.
TEST_P(FrameWriting, AskedToStopTheFilesLeftAreTheFirstOnesComplete)
{
    stopAfter_ = 10;
    const FrameWriter::Outcome outcome = WriteAll();
    EXPECT_TRUE(outcome.interrupted);
    EXPECT_FALSE(outcome.fault);
    // On the caller's thread nothing else is in hand when the question is asked; on threads,
    // no writer runs more than two files ahead of those in place.
    if (GetParam().threads == PipelineThreads::Caller) {
        EXPECT_EQ(outcome.filesWritten, stopAfter_);
    } else {
        EXPECT_GE(outcome.filesWritten, stopAfter_);
        EXPECT_LE(outcome.filesWritten, stopAfter_ + 2 * GetParam().count);
    }
    EXPECT_EQ(FilesIn(folder_), Numbered(outcome.filesWritten));
    ExpectFramesInFiles(outcome.filesWritten);
    ExpectDoneInTurn(outcome.filesWritten);
}

INSTANTIATE_TEST_SUITE_P(Writers, FrameWriting,
                         ::testing::Values(Writers{"OnTheCallersThread", PipelineThreads::Caller, 1},
                                           Writers{"OneWriter", PipelineThreads::Own, 1},
                                           Writers{"FourWriters", PipelineThreads::Own, 4},
                                           Writers{"SevenWriters", PipelineThreads::Own, 7}),
                         [](const ::testing::TestParamInfo<Writers>& info) { return info.param.name; });

}  // namespace
