#pragma once
// How the frame pipeline learns that its run should stop (Ctrl-C, a closed terminal): asked
// between two frames, from every thread of the run, so that every file left behind is complete.
#include <functional>

using StopAsked = std::function<bool()>;
