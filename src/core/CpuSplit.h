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
