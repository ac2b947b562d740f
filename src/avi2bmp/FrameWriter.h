#pragma once
// Saves numbered frames as BMP files on a thread of its own, so that the next frames decode
// while the ones before are written. Frames wait in a queue of a few places.
#include <memory>
#include <string>
#include <thread>

#include "BoundedQueue.h"
#include "Graphics.h"

class ProgressBar;

class FrameWriter {
public:
    // Starts the thread; files go to folder (with its closing "/"), named with digits digits.
    FrameWriter(std::string folder, int digits, ProgressBar& progress);
    // Lets the queued files be written and waits for them.
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Queues frame index for its file, waiting while the queue is full. False once the writer
    // has stopped: a file could not be written or the run was interrupted.
    bool Write(int index, std::shared_ptr<const TBitmap> frame);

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
        std::shared_ptr<const TBitmap> frame;
    };

    void WriteQueuedFrames();
    bool Save(const NumberedFrame& frame);

    const std::string folder_;
    const int digits_;
    ProgressBar& progress_;
    BoundedQueue<NumberedFrame> queue_;
    Outcome outcome_;  // the thread's until it ends
    std::thread thread_;
};
