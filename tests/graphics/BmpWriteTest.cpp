// Saving: the exact file, and failures that leave the earlier file and the folder as they were.
#include "BmpBuilder.h"
#include "Graphics.h"
#include "ScratchFolder.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <system_error>

namespace {

// Only blue is masked. Red fits its byte up to x 5, where it is 253, and green up to y 3, where it
// is 219. The tests that compare single colours or packed rows with this pattern stay within those
// bounds.
std::uint32_t Rgb(int x, int y)
{
    return static_cast<std::uint32_t>(x * 50 + 3) << 16 | static_cast<std::uint32_t>(y * 70 + 9) << 8 |
           static_cast<std::uint32_t>((x * y * 13 + 1) & 255);
}

BmpSpec Spec24(int width, int height)
{
    BmpSpec spec;
    spec.width = width;
    spec.height = height;
    spec.pixels = PackRows(width, height, 24, Rgb);
    return spec;
}

// Fill leaves source.bmp in the folder, so listings taken after it contain that name, and one test
// also uses it as a file standing where a folder is needed.
class BmpWrite : public ::testing::Test {
protected:
    // A 5 x 3 bitmap whose pixels come from Rgb.
    void Fill(TBitmap& bitmap) const { bitmap.LoadFromFile(folder.Write("source.bmp", BuildBmp(Spec24(5, 3)))); }

    // The message is the window's, word for word; the cause is the system's.
    void ExpectSaveFails(const TBitmap& bitmap, const std::string& name, const std::string& message,
                         std::errc cause) const
    {
        // Taken right before the save, so that the target and source files made by the test count
        // as already there. The lists hold names and not contents, so a test that cares about the
        // old bytes reads the file itself.
        const auto before = FilesIn(folder.path());
        try {
            bitmap.SaveToFile(name);
            ADD_FAILURE() << "no error saving " << name;
        } catch (const EFCreateError& error) {
            EXPECT_EQ(error.Message(), message);
            // The cause is compared as a portable error condition, so the test does not depend on
            // the system's own error numbers.
            EXPECT_EQ(error.Cause(), cause) << error.Cause().message();
        }
        EXPECT_EQ(FilesIn(folder.path()), before) << "a file appeared or went away";
    }

    ScratchFolder folder;
};

}  // namespace

TEST_F(BmpWrite, SavedFileIsTheLoadedFileByteForByte)
{
    // These widths give row fillings of 1, 2, 3, 0 and 1 bytes, so filling that is not written as
    // zeros shows in the comparison.
    for (int width = 1; width <= 5; ++width)
        for (int height : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << width << " x " << height);
            BmpSpec spec = Spec24(width, height);
            spec.headerSize = 40;
            const Bytes original = BuildBmp(spec);
            TBitmap bitmap;
            bitmap.LoadFromFile(folder.Write("in.bmp", original));
            Bytes expected = original;
            std::fill(expected.begin() + 38, expected.begin() + 46, 0);  // the resolution, which we write as 0
            bitmap.SaveToFile((folder.path() / "out.bmp").string());
            EXPECT_EQ(ReadFile(folder.path() / "out.bmp"), expected);
        }
}

// Large files go out in several writes, which must follow on from each other exactly.
TEST_F(BmpWrite, AFileOfSeveralMegabytesIsWrittenWhole)
{
    // A row has 3003 bytes of pixels and one of filling, which makes 3,004,054 bytes with the
    // headers. That is well above the two megabytes asserted below.
    BmpSpec spec = Spec24(1001, 1000);
    spec.headerSize = 40;
    const Bytes original = BuildBmp(spec);
    ASSERT_GT(original.size(), 2u << 20);  // many writes
    TBitmap bitmap;
    bitmap.LoadFromFile(folder.Write("in.bmp", original));
    Bytes expected = original;
    std::fill(expected.begin() + 38, expected.begin() + 46, 0);  // the resolution, which we write as 0
    bitmap.SaveToFile((folder.path() / "out.bmp").string());
    EXPECT_EQ(ReadFile(folder.path() / "out.bmp"), expected);
}

TEST_F(BmpWrite, EveryHeaderByteOfASavedFile)
{
    TBitmap bitmap;
    Fill(bitmap);
    bitmap.SaveToFile((folder.path() / "0001.bmp").string());
    const Bytes file = ReadFile(folder.path() / "0001.bmp");
    const Bytes header = {
        'B', 'M', 102, 0, 0, 0,  // file size: 54 + 16 * 3
        0, 0, 0, 0,              // reserved
        54, 0, 0, 0,             // pixel data offset
        40, 0, 0, 0,             // BITMAPINFOHEADER
        5, 0, 0, 0,              // width
        3, 0, 0, 0,              // height, positive: bottom-up
        1, 0, 24, 0,             // planes, bits per pixel
        0, 0, 0, 0,              // BI_RGB
        48, 0, 0, 0,             // pixel data size
        0, 0, 0, 0, 0, 0, 0, 0,  // resolution
        0, 0, 0, 0, 0, 0, 0, 0,  // colours used, important
    };
    // The size must be right before the slices below are taken, as an iterator 54 bytes into a
    // shorter file would be invalid.
    ASSERT_EQ(file.size(), 102u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 54), header);
    EXPECT_EQ(Bytes(file.begin() + 54, file.end()), PackRows(5, 3, 24, Rgb));
}

TEST_F(BmpWrite, PaletteBitmapIsWrittenAtTwentyFourBits)
{
    BmpSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.bitCount = 8;
    spec.palette = {0x0A141E, 0xFF0000, 0x00FF00, 0x0000FF};
    // The sums x + y run from 0 to 3, so all four palette entries appear in the picture.
    spec.pixels = PackRows(3, 2, 8, [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 4); });
    TBitmap bitmap;
    bitmap.LoadFromFile(folder.Write("palette.bmp", BuildBmp(spec)));
    bitmap.SaveToFile((folder.path() / "out.bmp").string());
    const Bytes file = ReadFile(folder.path() / "out.bmp");
    // Three pixels take 9 bytes, filled to 12, in each of two rows: 78 bytes in all.
    ASSERT_EQ(file.size(), 54u + 12 * 2);
    // Byte 28 is the low byte of the bit count, 14 bytes into the bitmap header.
    EXPECT_EQ(file[28], 24);
    EXPECT_EQ(Bytes(file.begin() + 54, file.end()),
              PackRows(3, 2, 24, [&](int x, int y) { return spec.palette[static_cast<std::size_t>((x + y) % 4)]; }));
}

TEST_F(BmpWrite, ReplacesAnEarlierFileAndLeavesNoTemporaryFile)
{
    // The old content is shorter than a bitmap and is no bitmap at all, so a length of 102
    // afterwards shows that the file was replaced.
    const std::string target = folder.Write("0005.bmp", Bytes(7, 'x'));
    folder.Write("0004.bmp", Bytes(3, 'y'));
    TBitmap bitmap;
    Fill(bitmap);
    bitmap.SaveToFile(target);
    EXPECT_EQ(ReadFile(target).size(), 102u);
    EXPECT_EQ(FilesIn(folder.path()), (std::vector<std::string>{"0004.bmp", "0005.bmp", "source.bmp"}));
}

TEST_F(BmpWrite, AFolderAtTheNameIsNotReplaced)
{
    std::filesystem::create_directory(folder.path() / "0005.bmp");
    TBitmap bitmap;
    Fill(bitmap);
    const std::string target = (folder.path() / "0005.bmp").string();
    ExpectSaveFails(bitmap, target, "Cannot create file " + target, std::errc::is_a_directory);
    // The folder is empty, so nothing in it would have stood in the way of removing it. It must
    // still be there.
    EXPECT_TRUE(std::filesystem::is_directory(target));
}

TEST_F(BmpWrite, AFileWithoutOwnerWriteBitIsNotReplaced)
{
    // On POSIX systems, renaming over a file asks for write permission on the folder and not on
    // the file. The mode set here therefore has to be respected by the save itself.
    const std::string target = folder.Write("0005.bmp", Bytes(7, 'x'));
    ::chmod(target.c_str(), 0444);
    TBitmap bitmap;
    Fill(bitmap);
    ExpectSaveFails(bitmap, target, "Cannot create file " + target, std::errc::permission_denied);
    EXPECT_EQ(ReadFile(target), Bytes(7, 'x'));
}

TEST_F(BmpWrite, AMissingFolderCannotTakeTheFile)
{
    TBitmap bitmap;
    Fill(bitmap);
    const std::string target = (folder.path() / "missing" / "0001.bmp").string();
    ExpectSaveFails(bitmap, target, "Cannot create file " + target, std::errc::no_such_file_or_directory);
    // Here a path component exists but is a plain file, which the system reports differently from
    // a missing one.
    const std::string underFile = (folder.path() / "source.bmp" / "0001.bmp").string();
    ExpectSaveFails(bitmap, underFile, "Cannot create file " + underFile, std::errc::not_a_directory);
}

TEST_F(BmpWrite, TheErrorGivesTheFullNameOfARelativeName)
{
    std::filesystem::create_directory(folder.path() / "0005.bmp");
    TBitmap bitmap;
    Fill(bitmap);
    const std::filesystem::path cwd = std::filesystem::current_path();
    // The extra "." must vanish from the message, which is expected to give the plain full path.
    // The folder already at that name is what makes the save fail.
    const std::string relative = (std::filesystem::relative(folder.path(), cwd) / "." / "0005.bmp").string();
    ExpectSaveFails(bitmap, relative, "Cannot create file " + (folder.path() / "0005.bmp").string(),
                    std::errc::is_a_directory);
}

// The file size limit makes the write fail part-way, as a full disk would; it is set in a
// child process so the test process keeps writing normally.
TEST_F(BmpWrite, AFailedWriteKeepsTheEarlierFile)
{
    const std::string target = folder.Write("0005.bmp", Bytes(7, 'x'));
    TBitmap bitmap;
    // The picture needs 60,054 bytes, far more than the limit set in the child, so the write is
    // sure to be cut off.
    bitmap.LoadFromFile(folder.Write("large.bmp", BuildBmp(Spec24(200, 100))));
    const auto before = FilesIn(folder.path());

    // The child gets its own copy of the bitmap. It must end through _exit on every path, or it
    // would return into GoogleTest and run the fixture's destructors a second time.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ ends the process. When it is ignored, the write beyond the limit
        // fails with the error "file too large", which the save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Stays 1 if the save returns without an exception.
        int code = 1;
        try {
            bitmap.SaveToFile(target);
        } catch (const EWriteError& error) {
            code = error.Message() != "Stream write error" ? 2 : error.Cause() != std::errc::file_too_large ? 3 : 0;
        } catch (...) {
            code = 4;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False if a signal ended the child, in which case there is no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: wrong message, 3: wrong cause, 4: wrong kind of error";
    // Checked in the parent after the child has gone, so whatever the child left in the folder
    // would be seen.
    EXPECT_EQ(ReadFile(target), Bytes(7, 'x'));
    EXPECT_EQ(FilesIn(folder.path()), before);
}
