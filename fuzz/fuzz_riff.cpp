// Arbitrary bytes as the start of an AVI file, through the header parser alone. Whatever it
// accepts must be made of the bytes it was given.
#include "RiffHeader.h"
#include "Require.h"

#include <cstddef>
#include <cstdint>

namespace {

// "RIFF" size "AVI ", then 'LIST' size 'hdrl' and an 'avih' of 40 bytes.
constexpr std::size_t kSmallestHeader = 12 + 12 + 8 + 40;
// 'LIST' size 'strl' and a 'strh' of 48 bytes: the least one stream takes.
constexpr std::size_t kSmallestStreamList = 12 + 8 + 48;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto header = avifile::ParseRiffHeader({data, size});
    if (!header) return 0;
    Require(size >= kSmallestHeader, "an accepted header fits the bytes");
    Require(header->streams.size() <= (size - kSmallestHeader) / kSmallestStreamList,
            "every stream accepted has its own header in the bytes");
    for (const auto& stream : header->streams) Require(stream.name.size() <= 63, "a stream's name fits its record");
    return 0;
}
