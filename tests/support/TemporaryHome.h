#pragma once
// HOME, where the export writes its folders, moved to a folder of the test's for the object's
// life; the test's own comes back afterwards, or stays unset when there was none.
#include <filesystem>
#include <optional>
#include <string>

class TemporaryHome {
public:
    // Makes the folder when it is not there yet.
    explicit TemporaryHome(const std::filesystem::path& home);
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

private:
    std::optional<std::string> previous_;
};
