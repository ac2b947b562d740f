#pragma once
// Saves numbered frames as BMP files on a thread of its own, so that the next frames decode
// while the ones before are written; frames wait in a queue of a few places. Or, where the run
// has one CPU, each at once on the caller's thread.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "BoundedQueue.h"
#include "FrameBuffer.h"
#include "PipelineThreads.h"
#include "StopAsked.h"

class FrameWriter {
public:
    // Told, on the writer's thread, how far the files are written: up to file done (from 1).
    using FilesWritten = std::function<void(int done)>;

    // Starts the thread, if threads say so; files go to folder (with its closing "/"), named with
    // digits digits.
    FrameWriter(std::string folder, int digits, FilesWritten written, StopAsked stopAsked, PipelineThreads threads);
    // Lets the queued files be written and waits for them.
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Queues frame index for its file, waiting while the queue is full, or writes it at once.
    // False once the writer has stopped: a file could not be written or the run was interrupted.
    bool Write(int index, std::shared_ptr<const FrameBuffer> frame);

    struct Outcome {
        int filesWritten = 0;
        std::string error;  // why a file could not be written, naming the file
        bool interrupted = false;  // stopped with frames still queued
    };
    // Waits until every queued file is written, or the writer stopped.
    Outcome Finish();

private:
    struct NumberedFrame {
        int index;
        std::shared_ptr<const FrameBuffer> frame;
    };

    void WriteQueuedFrames();
    bool WriteNow(const NumberedFrame& frame);
    bool Save(const NumberedFrame& frame);

    const std::string folder_;
    const int digits_;
    const FilesWritten written_;
    const StopAsked stopAsked_;
    const PipelineThreads threads_;
    BoundedQueue<NumberedFrame> queue_;
    Outcome outcome_;  // the thread's until it ends
    std::thread thread_;  // none when writing on the caller's thread
};
