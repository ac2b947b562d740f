#pragma once
// Watching a folder the command writes into, to stop it at a moment set by its files rather than
// by the clock, so that a failure at that moment comes again.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>

// Waits until file is in place, as another file than earlier (the inode of the file an earlier
// run left under its name) where given, asking again without pause; false when it is not by
// the time given.
bool AwaitNewFile(const std::filesystem::path& file, std::optional<ino_t> earlier = std::nullopt,
                  std::chrono::seconds patience = std::chrono::seconds(10));
// The inode of the file, if there is one.
std::optional<ino_t> InodeOf(const std::filesystem::path& file);
