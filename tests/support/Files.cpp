/*
 * Reads and writes whole files in binary mode and lists the entries of a folder; a failed write
 * throws, while a failed read or an absent folder gives an empty result.
 */
#include "Files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

void WriteFile(const std::filesystem::path& file, const Bytes& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

Bytes ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    // Directory iteration promises no order, so the sort is what lets a test compare the list
    // directly.
    std::sort(names.begin(), names.end());
    return names;
}
