#include "FrameDecoding.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "BoundedQueue.h"

namespace {

// A frame converted by its reader, or held decoded for the writer that saves it to convert;
// neither when it could not be read, or when the video's frames ended before it.
struct Decoded {
    int file;
    std::shared_ptr<const FrameBuffer> frame;
    avifile::DecodedFramePtr held;
    bool ended = false;
};
using DecodedQueue = BoundedQueue<Decoded>;

// A reader and its runs: first, first + step, first + 2 step, ... of the dealing's.
struct Share {
    Share(FrameReader& reader, std::size_t first, std::size_t step, std::size_t held)
        : reader(reader), first(first), step(step), queue(held)
    { }

    FrameReader& reader;
    std::size_t first;
    std::size_t step;
    DecodedQueue queue;
    std::exception_ptr failure;
};

// What every reader of one call shares.
struct Decoding {
    const ChosenFrames& frames;
    int files;
    const Dealing& dealing;
    bool readersConvert;
    FramePool& pool;
    const StopAsked& stopAsked;
    std::atomic<std::size_t> takersRun{0};  // the run of the file the taker waits for
};

// False once the reader should go no further: the frames ended, or the taker gave up.
bool DecodeFile(Share& share, const Decoding& decoding, int file, bool converts)
{
    Decoded decoded{file, nullptr, nullptr};
    if (converts) {
        std::shared_ptr<FrameBuffer> frame = decoding.pool.Take();
        if (share.reader.ReadInto(decoding.frames.PositionOf(file), *frame)) decoded.frame = std::move(frame);
    } else {
        decoded.held = share.reader.Decode(decoding.frames.PositionOf(file));
    }
    const bool ended = !decoded.frame && !decoded.held && share.reader.Ended();
    decoded.ended = ended;
    return share.queue.Push(std::move(decoded)) && !ended;
}

// Each run's frames are all its decoder is told of: the pictures past them that the other
// readers decode are left undecoded where nothing refers to them, and a run ending on a key
// frame has it given at once.
void DecodeShare(Share& share, Decoding& decoding)
{
    try {
        for (std::size_t k = share.first; k < decoding.dealing.runs.size(); k += share.step) {
            const FileRun& files = decoding.dealing.runs[k];
            const int end = std::min(files.end, decoding.files);
            if (files.first >= end) break;
            share.reader.Expect(
                {decoding.frames.PositionOf(files.first), decoding.frames.PositionOf(end - 1), decoding.frames.every});
            int file = files.first;
            const auto converts = [&] {
                return decoding.readersConvert && (!decoding.dealing.holdAhead || decoding.takersRun >= k);
            };
            while (file < end && !decoding.stopAsked() && DecodeFile(share, decoding, file, converts())) ++file;
            if (file < end) break;
        }
    } catch (...) {
        share.failure = std::current_exception();
    }
    share.queue.Finish();
}

// Converted by the writer that saves it, beside the other writers, so that the conversions of
// a reader alone are not all done on this one thread (on 8 CPUs they took 0.9 s of the
// 30-second H.264 1080p's 1.5).
std::shared_ptr<const FrameBuffer> ToConvert(avifile::DecodedFramePtr held, FramePool& pool)
{
    std::shared_ptr<FrameBuffer> frame = pool.Take();
    FrameReader::ConvertLater(std::move(held), *frame);
    return frame;
}

// However the call ends, the readers stop waiting and are joined before their shares go.
class ReaderThreads {
public:
    explicit ReaderThreads(std::vector<std::unique_ptr<Share>>& shares) : shares_(shares) { }
    ~ReaderThreads() { Join(); }
    ReaderThreads(const ReaderThreads&) = delete;
    ReaderThreads& operator=(const ReaderThreads&) = delete;

    void Start(Share& share, Decoding& decoding)
    {
        threads_.emplace_back([&share, &decoding] { DecodeShare(share, decoding); });
    }

    void Join()
    {
        for (auto& share : shares_) share->queue.Abandon();
        for (std::thread& thread : threads_) thread.join();
        threads_.clear();
    }

private:
    std::vector<std::unique_ptr<Share>>& shares_;
    std::vector<std::thread> threads_;
};

// Each frame decoded and converted straight into its buffer, then handed over, before the next.
bool DecodeInTurn(FrameReader& reader, const Decoding& decoding, const FrameTaker& take)
{
    for (int file = 0; file < decoding.files; ++file) {
        if (decoding.stopAsked()) return false;
        std::shared_ptr<FrameBuffer> frame = decoding.pool.Take();
        if (!reader.ReadInto(decoding.frames.PositionOf(file), *frame)) {
            if (reader.Ended()) break;
            frame = nullptr;
        }
        if (!take(file, std::move(frame))) return false;
    }
    return !decoding.stopAsked();
}

}  // namespace

bool DecodeInFileOrder(const std::vector<std::unique_ptr<FrameReader>>& readers, const Dealing& dealing,
                       const ChosenFrames& frames, int files, FramePool& pool, const FrameTaker& take,
                       const StopAsked& stopAsked, PipelineThreads threads)
{
    // Side by side, each reader converts its own frames. A reader alone keeps its thread for
    // the decoder, whose threads go on while its frames are converted by the writers.
    Decoding decoding{frames, files, dealing, readers.size() > 1, pool, stopAsked};
    if (readers.size() == 1 && threads == PipelineThreads::Caller)
        return DecodeInTurn(*readers.front(), decoding, take);
    std::vector<std::unique_ptr<Share>> shares;
    for (std::size_t r = 0; r < readers.size(); ++r)
        shares.push_back(std::make_unique<Share>(*readers[r], r, readers.size(), dealing.heldPerReader));
    ReaderThreads readerThreads(shares);
    for (auto& share : shares) readerThreads.Start(*share, decoding);

    std::size_t runOfFile = 0;
    for (int file = 0; file < files; ++file) {
        if (stopAsked()) return false;
        while (runOfFile + 1 < dealing.runs.size() && file >= dealing.runs[runOfFile].end) ++runOfFile;
        decoding.takersRun = runOfFile;
        std::optional<Decoded> decoded = shares[runOfFile % shares.size()]->queue.Pop();
        if (!decoded) break;  // its reader stopped: asked to, or failed
        if (decoded->ended) break;
        std::shared_ptr<const FrameBuffer> frame =
            decoded->held ? ToConvert(std::move(decoded->held), pool) : std::move(decoded->frame);
        if (!take(decoded->file, std::move(frame))) return false;
    }
    readerThreads.Join();
    for (const auto& share : shares)
        if (share->failure) std::rethrow_exception(share->failure);
    return !stopAsked();
}
