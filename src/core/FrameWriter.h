#pragma once
// Saves numbered frames as BMP files on threads of their own, so that the next frames decode
// while the ones before are written; frames wait in a queue of a few places. Several writers
// take the frames in turn and write their files side by side, each put in its place once those
// before it are. Or, where the run has one CPU, each at once on the caller's thread.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BoundedQueue.h"
#include "FrameBuffer.h"
#include "VideoFault.h"
#include "PipelineThreads.h"
#include "StopAsked.h"

class FilesInTurn;

class FrameWriter {
public:
    // Told, on a writer's thread, how far the files are written: up to file done (from 1).
    using FilesWritten = std::function<void(int done)>;

    // Starts writers threads (at least one), if threads say so; files go to folder (with its
    // closing "/"), named with digits digits.
    FrameWriter(std::string folder, int digits, FilesWritten written, StopAsked stopAsked, PipelineThreads threads,
                int writers = 1);
    // Lets the queued files be written and waits for them.
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Queues frame index for its file, waiting while the queue is full, or writes it at once;
    // number: the video's frame it is (from 1), as a fault names it. False once the writers have
    // stopped: a file could not be written or the run was interrupted.
    bool Write(int index, int number, std::shared_ptr<const FrameBuffer> frame);

    struct Outcome {
        int filesWritten = 0;
        VideoFault fault;  // why a file could not be written, naming the file
        bool interrupted = false;  // stopped with frames still queued
    };
    // Waits until every queued file is written, or the writers stopped.
    Outcome Finish();

private:
    struct NumberedFrame {
        int turn;
        int index;
        int number;
        std::shared_ptr<const FrameBuffer> frame;
    };

    void WriteQueuedFrames();
    std::optional<NumberedFrame> Take();
    bool WriteNow(const NumberedFrame& frame);

    const std::string folder_;
    const int digits_;
    const FilesWritten written_;
    const StopAsked stopAsked_;
    const PipelineThreads threads_;
    const std::unique_ptr<FilesInTurn> inTurn_;
    BoundedQueue<NumberedFrame> queue_;
    int turns_ = 0;  // on the caller's thread
    const int writerCount_;
    std::mutex taking_;
    int taken_ = 0;  // under taking_
    bool interrupted_ = false;  // under taking_, on threads
    std::vector<std::thread> writers_;  // none when writing on the caller's thread
};
