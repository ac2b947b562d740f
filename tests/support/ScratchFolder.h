#pragma once
// A folder of the test's own under the temporary folder, removed with everything in it when it
// goes, and the fixtures that give a test one.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "Files.h"

class ScratchFolder {
public:
    // Named after the running test, if any, so that what a crash leaves behind tells whose it is.
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
    // Writes a file of these bytes into the folder; its path.
    std::string Write(const std::string& name, const Bytes& bytes) const;

private:
    std::filesystem::path path_;
};

class ScratchFolderTest : public ::testing::Test {
protected:
    ScratchFolder scratch_;
    const std::filesystem::path folder_ = scratch_.path();
};

// The same, made the process's current directory for the test's length, as the file lists make
// the folders they show.
class InScratchFolderTest : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    std::filesystem::path previous_;
};
