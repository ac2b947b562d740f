#include "CpuSplit.h"

#include <algorithm>

// Writing a frame into the page cache costs about half of decoding and converting it (Motion
// JPEG 720p on 8 CPUs: the one writer thread spent a third of the run's processor time, each of
// the 8 readers 8 %), so that one writer is the whole run's limit from four CPUs on, for every
// stream: a third of the CPUs, rounded up, write. On two CPUs that is one, as before.
int FrameWriters(int cpus) { return (std::max(cpus, 1) + 2) / 3; }

// The CPUs the writers leave, and one more: the writers wait at times, and the thread handing
// the frames over in order barely works. More readers than that only crowd the writers (Motion
// JPEG 720p on 8 CPUs, 3 writers: 5 or 6 readers 0.27-0.29 s, 8 readers 0.32 s).
int ReadersSideBySide(int cpus) { return std::max(cpus, 1) - FrameWriters(cpus) + 1; }

// Two a CPU kept two cores busier than FFmpeg's own choice of one a core and one more (H.264
// with B-frames, 300 frames at 1080p on two cores: 3.43 s against 3.73, medians of 9 alternating
// runs). Where several writers share the CPUs with the decoder, its threads are the CPUs the
// writers leave and one more, as for readers side by side, and never fewer than those four: a
// frame thread that waits for a CPU holds up the frames that refer to its picture. On 8 CPUs, 6
// threads against 8 (medians of 5 alternating runs, quiet): the 30-second H.264 1080p 1.42 s
// against 1.53, H.264 1080p with B-frames 1.00 s against 1.02, without 0.92 against 0.95,
// MPEG-4 720p 0.43 against 0.45; on 4 CPUs, 4 threads against 8: 1.21 s against 1.27 for H.264
// with B-frames, 1.12 against 1.21 without. Past eight threads none of these gained.
int DecoderThreads(int cpus)
{
    constexpr int kLeastDecoderThreads = 4;
    constexpr int kMostDecoderThreads = 8;
    if (cpus <= 1) return 1;
    return std::clamp(ReadersSideBySide(cpus), kLeastDecoderThreads, kMostDecoderThreads);
}

// FFmpeg's frame threads stop paying at about four (H.264 1080p: one decoder of 8 threads on 8
// CPUs took the time of ffmpeg's own decoding with no output), so the readers of runs have at
// most four threads each, and no more than the frames a run decodes: a run of one frame after a
// jump gains nothing from a second.
int RunReaderThreads(int framesPerRun)
{
    constexpr int kMostRunReaderThreads = 4;
    return std::clamp(framesPerRun, 1, kMostRunReaderThreads);
}

// Each reader of runs takes twice its decoder's threads in CPUs, and four runs at least: its
// decoder costs its opening and the memory of its pictures, and the frames it holds ahead of the
// taker are memory touched for the first time, which costs (on the benchmarks' virtual machine
// 620 MB took 4 s of processor time, the same memory written again 0.04 s). On 8 CPUs, quiet,
// the 30-second H.264 1080p (15 runs of 50 frames) took 1.96 s with two readers of four threads
// against 1.81 s with one of eight (medians of 3 alternating runs), MPEG-4 720p (25 runs of 12)
// 0.47 s against 0.46 s; with a reader for each of two runs, --every 250 of a 300-frame H.264
// 1080p (two frames) took 0.43 s against 0.35 s, --every 10 (runs of 241 and 41 frames) 1.16 s
// against 1.11 s. So long runs keep one reader up to 15 CPUs, and frames each reached by a
// jump have a reader of one thread per two CPUs, from four CPUs on.
int RunReaders(int cpus, int framesPerRun, int runs)
{
    constexpr int kLeastRunsPerReader = 4;
    const int most = std::min(ReadersSideBySide(cpus), std::max(cpus, 1) / (2 * RunReaderThreads(framesPerRun)));
    return std::max(1, std::min(most, runs / kLeastRunsPerReader));
}
