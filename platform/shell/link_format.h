// The on-disk form of a shell link (.lnk), a format of this machine's own: UTF-8 text,
//
//   RVLINK 1
//   Path=C:\WINDOWS\system32\RV44XSM.exe
//   Arguments=
//   WorkingDirectory=
//   Description=Status Monitor
//   IconLocation=
//   IconIndex=0
//   ShowCommand=1
//   Hotkey=0
//
// one field a line in this order, "%", CR and LF in values written as %25, %0D and %0A.
// Readers take the fields in any order and ignore unknown ones, so later fields can be added.
#pragma once

#include <win/base.h>

#include <optional>
#include <string>
#include <string_view>

namespace winplat::shell {

struct LinkData {
  std::u16string path;
  std::u16string arguments;
  std::u16string workingDirectory;
  std::u16string description;
  std::u16string iconLocation;
  int iconIndex = 0;
  int showCommand = 1;  // SW_SHOWNORMAL
  WORD hotkey = 0;
};

std::string FormatLink(const LinkData& link);
// nullopt for bytes that are not a link of this format.
std::optional<LinkData> ParseLink(std::string_view bytes);

// Whole-file reads and writes through the machine's file calls (share modes, read-only
// files and folders that do not exist fail as they do there); false with the last error set.
bool ReadWholeFile(const std::u16string& path, std::string* bytes);
// The new bytes go to a file beside `path` that then replaces it: a write that fails (a full
// disk) leaves the old file whole, and no new one.
bool WriteWholeFile(const std::u16string& path, std::string_view bytes);

}  // namespace winplat::shell
