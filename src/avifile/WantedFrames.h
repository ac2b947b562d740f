#pragma once
// The frames a reader is going to be asked for: positions from first to last, every apart. The
// decoder may leave the pictures of the others undecoded where no other picture refers to them.
#include <cstdint>

namespace avifile {

struct WantedFrames {
    std::int64_t first = 0;
    std::int64_t last = -1;  // inclusive; below first when none is
    std::int64_t every = 1;

    bool Has(std::int64_t position) const
    {
        return position >= first && position <= last && (position - first) % every == 0;
    }
};

}  // namespace avifile
