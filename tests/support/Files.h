#pragma once
// Whole files as bytes, and the names a folder holds: what the tests write as fixtures and
// compare with what the program wrote.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

void WriteFile(const std::filesystem::path& file, const Bytes& bytes);
// Empty when the file cannot be read.
Bytes ReadFile(const std::filesystem::path& file);

// The names in a folder, sorted; none when there is no such folder.
std::vector<std::string> FilesIn(const std::filesystem::path& folder);
