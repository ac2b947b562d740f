#include "FrameDecoding.h"

#include <exception>
#include <thread>

#include "BoundedQueue.h"

namespace {

// One frame handed over, one waiting: enough for a reader to keep decoding while its frame is
// taken, and no more memory than that.
constexpr std::size_t kWaitingPerReader = 2;

// A frame converted by its reader, or held for the taker's thread to convert; neither when it
// could not be read, or when the video's frames ended before it.
struct Decoded {
    int file;
    std::shared_ptr<const FrameBuffer> frame;
    avifile::DecodedFramePtr held;
    bool ended = false;
};
using DecodedQueue = BoundedQueue<Decoded>;

struct Share {
    Share(FrameReader& reader, int first, int step, bool converts)
        : reader(reader), first(first), step(step), converts(converts)
    { }

    FrameReader& reader;
    int first;
    int step;
    bool converts;
    DecodedQueue queue{kWaitingPerReader};
    std::exception_ptr failure;
};

// What every reader of one run shares.
struct Run {
    const ChosenFrames& frames;
    int files;
    FramePool& pool;
    const StopAsked& stopAsked;
};

void DecodeShare(Share& share, const Run& run)
{
    try {
        for (int file = share.first; file < run.files && !run.stopAsked(); file += share.step) {
            Decoded decoded{file, nullptr, nullptr};
            if (share.converts) {
                std::shared_ptr<FrameBuffer> frame = run.pool.Take();
                if (share.reader.ReadInto(run.frames.PositionOf(file), *frame)) decoded.frame = std::move(frame);
            } else {
                decoded.held = share.reader.Decode(run.frames.PositionOf(file));
            }
            const bool ended = !decoded.frame && !decoded.held && share.reader.Ended();
            decoded.ended = ended;
            if (!share.queue.Push(std::move(decoded)) || ended) break;
        }
    } catch (...) {
        share.failure = std::current_exception();
    }
    share.queue.Finish();
}

std::shared_ptr<const FrameBuffer> Converted(const avifile::DecodedFramePtr& held, FramePool& pool)
{
    std::shared_ptr<FrameBuffer> frame = pool.Take();
    if (!FrameReader::ConvertInto(held, *frame)) return nullptr;
    return frame;
}

// However the run ends, the readers stop waiting and are joined before their shares go.
class ReaderThreads {
public:
    explicit ReaderThreads(std::vector<std::unique_ptr<Share>>& shares) : shares_(shares) { }
    ~ReaderThreads() { Join(); }
    ReaderThreads(const ReaderThreads&) = delete;
    ReaderThreads& operator=(const ReaderThreads&) = delete;

    void Start(Share& share, const Run& run)
    {
        threads_.emplace_back([&share, &run] { DecodeShare(share, run); });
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
bool DecodeInTurn(FrameReader& reader, const Run& run, const FrameTaker& take)
{
    for (int file = 0; file < run.files; ++file) {
        if (run.stopAsked()) return false;
        std::shared_ptr<FrameBuffer> frame = run.pool.Take();
        if (!reader.ReadInto(run.frames.PositionOf(file), *frame)) {
            if (reader.Ended()) break;
            frame = nullptr;
        }
        if (!take(file, std::move(frame))) return false;
    }
    return !run.stopAsked();
}

}  // namespace

bool DecodeInFileOrder(const std::vector<std::unique_ptr<FrameReader>>& readers, const ChosenFrames& frames, int files,
                       FramePool& pool, const FrameTaker& take, const StopAsked& stopAsked, PipelineThreads threads)
{
    const Run run{frames, files, pool, stopAsked};
    if (readers.size() == 1 && threads == PipelineThreads::Caller) return DecodeInTurn(*readers.front(), run, take);
    const int count = static_cast<int>(readers.size());
    // Side by side, each reader converts its own frames. A reader alone keeps its thread for
    // the decoder, whose threads go on while its frames are converted here.
    const bool readersConvert = count > 1;
    std::vector<std::unique_ptr<Share>> shares;
    for (int r = 0; r < count; ++r)
        shares.push_back(std::make_unique<Share>(*readers[static_cast<std::size_t>(r)], r, count, readersConvert));
    ReaderThreads readerThreads(shares);
    for (auto& share : shares) readerThreads.Start(*share, run);

    for (int file = 0; file < files; ++file) {
        if (stopAsked()) return false;
        std::optional<Decoded> decoded = shares[static_cast<std::size_t>(file % count)]->queue.Pop();
        if (!decoded) break;  // its reader stopped: asked to, or failed
        if (decoded->ended) break;
        std::shared_ptr<const FrameBuffer> frame =
            decoded->held ? Converted(decoded->held, pool) : std::move(decoded->frame);
        if (!take(decoded->file, std::move(frame))) return false;
    }
    readerThreads.Join();
    for (const auto& share : shares)
        if (share->failure) std::rethrow_exception(share->failure);
    return !stopAsked();
}
