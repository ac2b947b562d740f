#pragma once
// A folder of the test's own under the temporary folder, gone again after the test.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() /
                  ("framescope-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                   std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
};

// The same, made the process's current directory for the test's length, as the file lists make
// the folders they show.
class InScratchFolderTest : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }
    void TearDown() override
    {
        std::filesystem::current_path(previous_);
        ScratchFolderTest::TearDown();
    }

    std::filesystem::path previous_;
};
