#pragma once
// The chosen frames of a video, decoded by one reader or by several side by side, handed over in
// the order of their files. Each reader runs at most a few frames ahead, so memory stays
// bounded however long the video.
#include <functional>
#include <memory>
#include <vector>

#include "ChosenFrames.h"
#include "FramePool.h"
#include "FrameReader.h"
#include "PipelineThreads.h"
#include "StopAsked.h"

// Given, for file 0 to files - 1 in turn, its frame, or null when that frame could not be read;
// false to stop. Where the video's frames end before the last file, the files after them are
// not given.
using FrameTaker = std::function<bool(int file, std::shared_ptr<const FrameBuffer> frame)>;

// Reader r of n decodes files r, r + n, r + 2n, ..., each on a thread of its own, or a reader
// alone on the calling thread when threads say so. True when every file's frame was handed
// over, or the video's frames ended first; false when take stopped the run or it was asked to
// stop. A reader's exception (memory
// running out) comes out here.
bool DecodeInFileOrder(const std::vector<std::unique_ptr<FrameReader>>& readers, const ChosenFrames& frames, int files,
                       FramePool& pool, const FrameTaker& take, const StopAsked& stopAsked, PipelineThreads threads);
