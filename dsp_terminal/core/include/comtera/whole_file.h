#pragma once
// Reading the files the program is given by name (settings, graph files,
// the program to send): only plain files. Opening a pipe or a device could
// wait for ever, and a folder opens on this system but every read of it
// fails.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace comtera {

// A plain file (links followed).
bool IsPlainFile(const std::filesystem::path& path);

// Reads a whole plain file of at most `limit` bytes; nothing when it cannot
// be opened or read, and `too_long` set (nothing read) when it is longer.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::uintmax_t limit, bool* too_long);

}  // namespace comtera
