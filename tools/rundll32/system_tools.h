// The system programs of ours that a Windows machine brings along (rundll32.exe, and on
// 95/98 the spooler process Spool32.exe), put into the current machine where Windows keeps
// them.
#pragma once

#include <filesystem>
#include <string>

namespace rundll32 {

// Copies every system program found in `from` (the build's system/ folder) into the current
// machine: rundll32.exe into the system folder, or on 95/98/Me into the Windows folder;
// Spool32.exe into the system folder of 95/98.
// An existing copy is replaced. False with a message when one is missing or cannot be copied.
bool InstallSystemTools(const std::filesystem::path& from, std::string* error);

}  // namespace rundll32
