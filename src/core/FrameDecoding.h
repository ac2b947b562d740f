#pragma once
// The chosen frames of a video, decoded by one reader or by several side by side, handed over in
// the order of their files. Each reader runs at most so many frames ahead, so memory stays
// bounded however long the video.
#include <cstddef>
#include <memory>
#include <vector>

#include "ChosenFrames.h"
#include "DecodingRuns.h"
#include "FramePool.h"
#include "FrameReader.h"
#include "FrameTaker.h"
#include "PipelineThreads.h"
#include "StopAsked.h"

// How the files go to the readers: runs of files that together are the files in turn, reader r
// of n decoding runs r, r + n, r + 2n, ...; each reader holding at most heldPerReader frames that
// the taker has yet to reach. Readers side by side convert their own frames; with holdAhead,
// only those of the run the taker is on, the frames of runs further on waiting as decoded, in
// half the memory or less, to be converted where they are saved (FrameBuffer::ConvertLater).
struct Dealing {
    std::vector<FileRun> runs;
    std::size_t heldPerReader = 2;
    bool holdAhead = false;
};

// Each reader on a thread of its own, or a reader alone on the calling thread when threads say
// so. True when every file's frame was handed over, or the video's frames ended first; false
// when take stopped the run or it was asked to stop. A reader's exception (memory running out)
// comes out here.
bool DecodeInFileOrder(const std::vector<std::unique_ptr<FrameReader>>& readers, const Dealing& dealing,
                       const ChosenFrames& frames, int files, FramePool& pool, const FrameTaker& take,
                       const StopAsked& stopAsked, PipelineThreads threads);
