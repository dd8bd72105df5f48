// Files held by loaded modules and running programs: DeleteFile, MoveFileEx and opening for
// writing refuse them as Windows does. Machine-wide: another process of the machine sees the
// mark until the holder unmarks it or ends.
#pragma once

#include <filesystem>
#include <functional>

namespace winplat {

// A part of the system that holds files without a process of its own (the spooler holds
// its monitors' libraries while it runs) answers for a host path here.
void AddSystemFileHolder(std::function<bool(const std::filesystem::path& host)> holds);

// Marks nest: a file marked twice by one process stays in use until unmarked twice.
void MarkFileInUse(const std::filesystem::path& host);
void UnmarkFileInUse(const std::filesystem::path& host);
bool IsFileInUse(const std::filesystem::path& host);

}  // namespace winplat
