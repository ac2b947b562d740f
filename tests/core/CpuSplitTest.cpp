// How one video's pipeline divides its CPUs: never fewer threads of any kind on more CPUs, never
// far more busy threads than CPUs, the split of two CPUs as it was, writers side by side where
// one writer would be the limit, and runs of frames side by side only where one decoder's
// threads leave CPUs idle.
#include <algorithm>

#include <gtest/gtest.h>

#include "CpuSplit.h"

namespace {

constexpr int kMostCpus = 256;

TEST(CpuSplit, NoCountShrinksWithMoreCpus)
{
    for (int cpus = 2; cpus <= kMostCpus; ++cpus) {
        EXPECT_GE(FrameWriters(cpus), FrameWriters(cpus - 1)) << cpus;
        EXPECT_GE(ReadersSideBySide(cpus), ReadersSideBySide(cpus - 1)) << cpus;
        EXPECT_GE(DecoderThreads(cpus), DecoderThreads(cpus - 1)) << cpus;
        for (const int framesPerRun : {1, 2, 5, 12, 50, 250})
            EXPECT_GE(RunReaders(cpus, framesPerRun, 100), RunReaders(cpus - 1, framesPerRun, 100)) << cpus;
    }
}

// However long the runs, their readers' decoder threads keep no more CPUs busy than one
// decoder's would, and no more readers than for a stream of key frames. One reader alone has
// the threads of DecoderThreads.
TEST(CpuSplit, RunsSideBySideTakeNoMoreThanOneDecoder)
{
    for (int cpus = 1; cpus <= kMostCpus; ++cpus)
        for (int framesPerRun = 1; framesPerRun <= 300; ++framesPerRun) {
            const int readers = RunReaders(cpus, framesPerRun, 1000);
            EXPECT_GE(readers, 1);
            EXPECT_LE(readers, ReadersSideBySide(cpus)) << cpus << " " << framesPerRun;
            if (readers > 1) {
                EXPECT_LE(readers * RunReaderThreads(framesPerRun), std::max(cpus, DecoderThreads(cpus)))
                    << cpus << " " << framesPerRun;
            }
            EXPECT_LE(RunReaderThreads(framesPerRun), std::max(framesPerRun, 1)) << framesPerRun;
        }
}

// One decoder's threads were faster on up to 8 CPUs with long runs, and on two with frames each
// reached by a jump; and a run or two keep one reader.
TEST(CpuSplit, FewCpusOrRunsKeepOneDecoder)
{
    for (int cpus = 1; cpus <= 8; ++cpus) EXPECT_EQ(RunReaders(cpus, 50, 15), 1) << cpus;
    EXPECT_EQ(RunReaders(16, 50, 15), 2);
    EXPECT_EQ(RunReaders(2, 1, 100), 1);
    EXPECT_EQ(RunReaders(8, 1, 100), 4);
    EXPECT_EQ(RunReaderThreads(1), 1);
    for (const int runs : {0, 1, 2, 3}) EXPECT_EQ(RunReaders(8, 1, runs), 1) << runs;
    for (int runs = 4; runs <= 100; ++runs) EXPECT_GE(RunReaders(8, 1, runs), RunReaders(8, 1, runs - 1)) << runs;
}

// Readers and writers each keep a CPU busy; the thread that hands the frames over barely works.
TEST(CpuSplit, ReadersAndWritersTogetherHardlyOutnumberTheCpus)
{
    for (int cpus = 1; cpus <= kMostCpus; ++cpus) {
        EXPECT_GE(FrameWriters(cpus), 1) << cpus;
        EXPECT_GE(ReadersSideBySide(cpus), 1) << cpus;
        EXPECT_LE(FrameWriters(cpus) + ReadersSideBySide(cpus), cpus + 1) << cpus;
        if (cpus > 1) {
            EXPECT_LT(FrameWriters(cpus), cpus) << cpus;  // some are left to decode
        }
    }
}

TEST(CpuSplit, OneAndTwoCpusKeepOneWriterAndTheirReaders)
{
    EXPECT_EQ(FrameWriters(1), 1);
    EXPECT_EQ(DecoderThreads(1), 1);  // a second would only take turns with the first
    EXPECT_EQ(FrameWriters(2), 1);
    EXPECT_EQ(ReadersSideBySide(2), 2);
    EXPECT_EQ(DecoderThreads(2), 4);
}

TEST(CpuSplit, FromFourCpusTheFilesAreWrittenSideBySide)
{
    for (int cpus = 4; cpus <= kMostCpus; ++cpus) EXPECT_GE(FrameWriters(cpus), 2) << cpus;
    EXPECT_GE(FrameWriters(8), 3);  // a Motion JPEG's frames decode about twice as fast as one writer writes them
}

}  // namespace
