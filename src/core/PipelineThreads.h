#pragma once
// Where the frame pipeline's work runs: on threads of its own, so that one frame decodes while
// the one before is converted and the one before that written; or all of it in turn on the
// calling thread, where the run has one CPU: threads would only take turns on it, and a frame
// written straight after its conversion is still in the cache (H.264 1080p under taskset -c 0:
// 2.96 s against 3.08 s on threads; Motion JPEG 720p 0.99 s against 1.05 s).
enum class PipelineThreads { Own, Caller };
