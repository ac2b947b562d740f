#pragma once
// Saves numbered frames as BMP files on a thread of its own, so that the next frames decode
// while the ones before are written. Frames wait in a queue of a few places.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "BoundedQueue.h"
#include "FrameBuffer.h"
#include "StopAsked.h"

class FrameWriter {
public:
    // Told, on the writer's thread, how far the files are written: up to file done (from 1).
    using FilesWritten = std::function<void(int done)>;

    // Starts the thread; files go to folder (with its closing "/"), named with digits digits.
    FrameWriter(std::string folder, int digits, FilesWritten written, StopAsked stopAsked);
    // Lets the queued files be written and waits for them.
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Queues frame index for its file, waiting while the queue is full. False once the writer
    // has stopped: a file could not be written or the run was interrupted.
    bool Write(int index, std::shared_ptr<const FrameBuffer> frame);

    struct Outcome {
        int filesWritten = 0;
        std::string error;         // why a file could not be written, naming the file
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
    bool Save(const NumberedFrame& frame);

    const std::string folder_;
    const int digits_;
    const FilesWritten written_;
    const StopAsked stopAsked_;
    BoundedQueue<NumberedFrame> queue_;
    Outcome outcome_;  // the thread's until it ends
    std::thread thread_;
};
