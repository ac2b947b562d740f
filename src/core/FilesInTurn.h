#pragma once
// Frame files written side by side go into their places in the turn they were queued, each as
// soon as every one before it is there: however the writers' pace differs, the files a run
// leaves are always the first ones, and a run stopped or failed part-way leaves what one writer
// would have left. A file past the first that failed is removed unseen.
#include <climits>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "BmpFile.h"
#include "Expected.h"

class FilesInTurn {
public:
    struct File {
        int turn;  // from 0, in the order the frames were queued
        int index;  // the frame file's number, from 0
        std::string name;  // as its fault names it: in the folder as the writer was told it
        Expected<dib::FileBeside> written;  // or why it could not be written
    };

    // Told of each file in its place, by its index, on the thread that put it there.
    using Placed = std::function<void(int index)>;
    explicit FilesInTurn(Placed placed) : placed_(std::move(placed)) { }

    // A file written or failed. False once this file or another could not be written: files
    // still in hand are finished, the others not begun.
    bool Done(File file);

    // Waits until count files are in place, or one could not be written.
    void AwaitPlaced(int count);

    int PlacedCount();
    // Why the first file in turn that failed could not be written, naming it; None while none
    // has.
    VideoFault FirstFault();

private:
    void Fail(const File& file, VideoFault fault);
    void PlaceWaiting();

    const Placed placed_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, File> waiting_;  // written, and waiting for the files before them
    int next_ = 0;  // the turn of the next file to place: as many are in place
    int failedTurn_ = INT_MAX;
    VideoFault fault_;
};
