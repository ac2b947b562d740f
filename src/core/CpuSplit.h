#pragma once
// How one video's pipeline divides the CPUs it may keep busy (at least one) between the threads
// that decode its frames and those that write their files. Each count grows with the CPUs,
// never shrinks: what runs on fewer CPUs has at least as much room on more.

// The threads that write its frame files side by side.
int FrameWriters(int cpus);
// The readers that decode a stream of key frames side by side, each converting its own frames.
int ReadersSideBySide(int cpus);
// The threads of a reader's decoder, where the stream has one reader.
int DecoderThreads(int cpus);
// Where a stream of few key frames decodes runs of frames side by side, each from a key frame
// of its own, framesPerRun frames from one jump to the next on average: the threads of each
// reader's decoder, and the readers for that many runs (1 where one reader decodes them all).
int RunReaderThreads(int framesPerRun);
int RunReaders(int cpus, int framesPerRun, int runs);
