// The header-list parser: the file's own values, and refusal of anything that does not fit.
#include <gtest/gtest.h>

#include <random>

#include "AviWriter.h"
#include "RiffHeader.h"

using avifile::ParseRiffHeader;
using namespace avitest;

namespace {

// The counts disagree on purpose: three frames are asked for, the main header says 7 and the video
// stream says 5. A parser that took one count for another, or counted chunks, would fail the
// checks on this file.
AviSpec TwoStreamFile()
{
    AviSpec spec = UncompressedFile(321, 240, 3);
    spec.totalFrames = 7;
    spec.streams[0].rate = 30000;
    spec.streams[0].scale = 1001;
    spec.streams[0].length = 5;
    spec.streams[0].name = "picture";
    StreamSpec audio;
    audio.type = FourCC("auds");
    audio.rate = 8000;
    audio.format = Bytes(18, 0);
    spec.streams.push_back(audio);
    return spec;
}

// Ten frames and their sound in RIFF parts of four, as files past 1 GB hold them.
AviSpec ExtendedFile()
{
    // Ten frames at four to a part make parts of 4, 4 and 2, so the first part's count and the
    // whole file's differ.
    AviSpec spec = UncompressedFile(16, 8, 10);
    spec.framesPerPart = 4;
    spec.streams.push_back(PcmAudio(10));
    return spec;
}

// Gives the offset of the first match, or file.size() when the tag is absent, so callers check
// before using it. The -1 leaves out the literal's closing zero byte, which the file need not have
// after the tag.
std::size_t Find(const Bytes& file, const char (&tag)[5])
{
    return static_cast<std::size_t>(std::search(file.begin(), file.end(), std::begin(tag), std::end(tag) - 1) -
                                    file.begin());
}

// Changes only the little-endian 32-bit size at that offset; the bytes it counts stay where they
// are. A negative delta works by unsigned wrap-around: 56 with -8 becomes 48.
void AddToSize(Bytes& file, std::size_t at, int delta)
{
    // The top byte is widened to unsigned before its shift, since 0x80 or more shifted by 24 does
    // not fit an int.
    std::uint32_t size =
        file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<std::uint32_t>(file[at + 3]) << 24;
    size += static_cast<std::uint32_t>(delta);
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(size >> (8 * i));
}

// Where the header list ends: "RIFF" size "AVI " "LIST" size.
std::size_t HeaderListEnd(const Bytes& file)
{
    // The list's size field is at 16 and counts from offset 20, so the sum is one past the list's
    // last byte.
    return 20 + (file[16] | file[17] << 8 | file[18] << 16 | static_cast<std::size_t>(file[19]) << 24);
}

TEST(RiffHeader, HoldsTheFilesOwnValues)
{
    const auto header = ParseRiffHeader(WriteAvi(TwoStreamFile()));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->main.width, 321u);
    EXPECT_EQ(header->main.height, 240u);
    EXPECT_EQ(header->main.totalFrames, 7u);
    EXPECT_EQ(header->main.streams, 2u);
    ASSERT_EQ(header->streams.size(), 2u);
    const auto& video = header->streams[0];
    EXPECT_EQ(video.type, FourCC("vids"));
    EXPECT_EQ(video.rate, 30000u);
    EXPECT_EQ(video.scale, 1001u);
    EXPECT_EQ(video.length, 5u);
    EXPECT_EQ(video.name, "picture");
    EXPECT_EQ(header->streams[1].type, FourCC("auds"));
    EXPECT_EQ(header->streams[1].rate, 8000u);
}

TEST(RiffHeader, AFileInRiffPartsGivesTheFramesOfAllItsParts)
{
    const auto header = ParseRiffHeader(WriteAvi(ExtendedFile()));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->extendedTotalFrames, 10u);
    EXPECT_EQ(header->main.totalFrames, 4u);  // the first part's, as written
    ASSERT_EQ(header->streams.size(), 2u);
    EXPECT_EQ(header->streams[0].length, 10u);
    EXPECT_EQ(header->streams[1].type, FourCC("auds"));

    // The same ten frames without parts: the extended count must be absent, not zero or a copy of
    // the main header's.
    const auto plain = ParseRiffHeader(WriteAvi(UncompressedFile(16, 8, 10)));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->extendedTotalFrames);
}

TEST(RiffHeader, AnExtendedHeaderWithoutItsCountIsLeftOutOrRefused)
{
    const Bytes file = WriteAvi(ExtendedFile());
    const std::size_t dmlh = Find(file, "dmlh");
    ASSERT_LT(dmlh, file.size());
    Bytes tooShort = file, pastItsList = file;
    // The size field follows the four-byte id. Two bytes cannot hold the 32-bit frame count.
    AddToSize(tooShort, dmlh + 4, -246);  // 2 bytes, the rest of the list now zeros
    AddToSize(pastItsList, dmlh + 4, 2);

    // Under an unknown id the chunk is skipped, and the first part's count of 4 is all that
    // remains.
    const auto unnamed = ParseRiffHeader(WithFourCC(file, dmlh, "junk"));
    ASSERT_TRUE(unnamed);
    EXPECT_FALSE(unnamed->extendedTotalFrames);
    EXPECT_EQ(unnamed->main.totalFrames, 4u);
    EXPECT_FALSE(ParseRiffHeader(tooShort));
    EXPECT_FALSE(ParseRiffHeader(pastItsList));
}

TEST(RiffHeader, ReadsAStreamHeaderWithoutItsFrameRectangle)
{
    Bytes file = WriteAvi(UncompressedFile(4, 2, 1));
    // Shorten 'strh' from 56 to 48 bytes by dropping the rectangle and fixing the sizes above it.
    const auto strh = std::search(file.begin(), file.end(), std::begin("strh"), std::end("strh") - 1);
    ASSERT_NE(strh, file.end());
    const std::size_t at = static_cast<std::size_t>(strh - file.begin());
    // The rectangle is the last 8 of the 56 data bytes, which start after the 8-byte chunk header.
    file.erase(file.begin() + static_cast<std::ptrdiff_t>(at + 8 + 48),
               file.begin() + static_cast<std::ptrdiff_t>(at + 8 + 56));
    AddToSize(file, at + 4, -8);
    // Every list around the chunk must shrink with it, or its size would reach into what follows.
    // These fields all lie before the erased bytes, so their offsets still hold.
    for (std::size_t sizeField : {std::size_t{4}, std::size_t{16}, at - 8})  // RIFF, hdrl, strl
        AddToSize(file, sizeField, -8);
    const auto header = ParseRiffHeader(file);
    ASSERT_TRUE(header);
    ASSERT_EQ(header->streams.size(), 1u);
    EXPECT_EQ(header->streams[0].rate, 25u);
    EXPECT_EQ(header->streams[0].length, 1u);
}

TEST(RiffHeader, RefusesWhatIsNoAviHeader)
{
    const Bytes valid = WriteAvi(UncompressedFile(4, 2, 1));
    // Offset 8 holds the RIFF form type, and offset 24 the id of the header list's first chunk.
    const Bytes wave = WithFourCC(valid, 8, "WAVE");
    const Bytes noMainHeader = WithFourCC(valid, 24, "junk");
    const std::string text = "just some text, long enough to hold a header";
    for (const Bytes& bytes : {Bytes{}, Bytes(text.begin(), text.end()), wave, noMainHeader})
        EXPECT_FALSE(ParseRiffHeader(bytes));
}

TEST(RiffHeader, RefusesEveryCutThroughTheHeaderList)
{
    for (const Bytes& file : {WriteAvi(TwoStreamFile()), WriteAvi(ExtendedFile())}) {
        const std::size_t end = HeaderListEnd(file);
        for (std::size_t length = 0; length < end; ++length)
            EXPECT_FALSE(ParseRiffHeader(std::span(file.data(), length))) << "cut at " << length;
        // The RIFF size still counts the whole file here, so the parser must accept one larger
        // than the bytes it is given.
        EXPECT_TRUE(ParseRiffHeader(std::span(file.data(), end)));
    }
}

TEST(RiffHeader, RefusesAChunkThatRunsPastItsList)
{
    Bytes file = WriteAvi(UncompressedFile(4, 2, 1));
    const auto avih = std::search(file.begin(), file.end(), std::begin("avih"), std::end("avih") - 1);
    ASSERT_NE(avih, file.end());
    // This is the low byte of the chunk's little-endian size, which is now at least 240.
    avih[4] = 0xF0;  // far more than the header list holds
    EXPECT_FALSE(ParseRiffHeader(file));
}

// Under the sanitizers this shows that no damaged header makes the parser read outside its
// bytes; whatever it accepts still has a stream for every 'strl' it read.
TEST(RiffHeader, SurvivesRandomDamage)
{
    // A fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 random(4);
    for (const Bytes& file : {WriteAvi(TwoStreamFile()), WriteAvi(ExtendedFile())}) {
        const std::size_t end = HeaderListEnd(file);
        for (int round = 0; round < 3000; ++round) {
            // The copy ends with the header list, so a read past it leaves the allocation, where a
            // sanitizer can see it. In the whole file it would land on valid bytes.
            Bytes damaged(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(end));
            for (int i = 0; i < 4; ++i) damaged[random() % end] = static_cast<std::uint8_t>(random());
            // Either outcome is allowed, as damage to a name or a rate can leave a well-formed
            // header.
            if (const auto header = ParseRiffHeader(damaged)) {
                EXPECT_LE(header->streams.size(), 2u);
            }
        }
    }
}

}  // namespace
