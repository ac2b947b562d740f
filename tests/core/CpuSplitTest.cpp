// How one video's pipeline divides its CPUs: never fewer threads of any kind on more CPUs, never
// far more busy threads than CPUs, the split of two CPUs as it was, and writers side by side
// where one writer would be the limit.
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
    }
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
