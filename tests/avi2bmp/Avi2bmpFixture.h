#pragma once
// The converter's own fixture: the command run in a scratch folder of the test's, which is the
// current directory (so that relative names are the test's files), with a home folder there for
// the folders it writes by default.
#include <filesystem>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "FrameNames.h"
#include "ScratchFolder.h"
#include "VideoFixtures.h"

// The names of the first count frame files, as the command numbers them.
inline std::vector<std::string> Numbered(int count, int digits = 4)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(FrameFileName(i, digits));
    return names;
}

inline std::string Slashed(const std::filesystem::path& folder) { return folder.string() + "/"; }

class Avi2bmpTest : public InScratchFolderTest {
protected:
    void SetUp() override
    {
        InScratchFolderTest::SetUp();
        std::filesystem::create_directory(home_);
    }

    CommandResult Run(const std::vector<std::string>& arguments, const CommandLimits& limits = {}) const
    {
        return RunAvi2bmp(arguments, home_.string(), limits);
    }

    // A moving test picture, at a rate so high that the window's pause between frames is nothing.
    static std::string MakeVideo(const std::string& name, int frames, const std::string& codec = "-c:v mjpeg",
                                 const std::string& size = "48x32")
    {
        const std::string options = "-f lavfi -i testsrc2=size=" + size + ":rate=2000 -frames:v " +
                                    std::to_string(frames) + " " + codec + " -f avi";
        EXPECT_TRUE(avitest::RunFfmpeg(avitest::Options(options).File(name))) << options << " " << name;
        return name;
    }

    // The line the command says for a video converted in full.
    static std::string Converted(const std::string& video, int files, const std::filesystem::path& folder)
    {
        return video + ": " + std::to_string(files) + " file" + (files == 1 ? "" : "s") + " written to " +
               Slashed(folder) + "\n";
    }

    const std::filesystem::path home_ = folder_ / "home";
};
