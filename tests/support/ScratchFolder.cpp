#include "ScratchFolder.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::string RunningTestName()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test) return "test";
    std::string name = test->name();
    std::replace(name.begin(), name.end(), '/', '-');  // a parameterised test's number
    return name;
}

// A test may take the write or read permission from folders it made, to see what the program
// does then; the owner's are given back so that everything can go.
void AllowRemoval(const fs::path& path)
{
    std::error_code ignored;
    if (!fs::is_directory(fs::symlink_status(path, ignored))) return;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::directory_iterator(path, ignored)) AllowRemoval(entry.path());
}

}  // namespace

ScratchFolder::ScratchFolder()
{
    std::string pattern = (fs::temp_directory_path() / ("framescope-" + RunningTestName() + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder in " + fs::temp_directory_path().string());
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    AllowRemoval(path_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string ScratchFolder::Write(const std::string& name, const Bytes& bytes) const
{
    const fs::path file = path_ / name;
    WriteFile(file, bytes);
    return file.string();
}
