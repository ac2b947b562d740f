#pragma once
// The chosen frames of a video, decoded by one reader or by several side by side, handed over in
// the order of their files. Each reader runs at most a few frames ahead, so memory stays
// bounded however long the video.
#include <memory>
#include <vector>

#include "ChosenFrames.h"
#include "FramePool.h"
#include "FrameReader.h"
#include "FrameTaker.h"
#include "PipelineThreads.h"
#include "StopAsked.h"

// Reader r of n decodes files r, r + n, r + 2n, ..., each on a thread of its own, or a reader
// alone on the calling thread when threads say so. True when every file's frame was handed
// over, or the video's frames ended first; false when take stopped the run or it was asked to
// stop. A reader's exception (memory running out) comes out here.
bool DecodeInFileOrder(const std::vector<std::unique_ptr<FrameReader>>& readers, const ChosenFrames& frames, int files,
                       FramePool& pool, const FrameTaker& take, const StopAsked& stopAsked, PipelineThreads threads);
