// The special folders of the machine's user, as the shell reports them, and the item lists
// that name them (for the folder-browse dialog as well).
#pragma once

#include <win/shell.h>

#include <optional>
#include <string>
#include <string_view>

namespace winplat::shell {

// The file-system path of a special folder (CSIDL_ value without flags): the "User Shell
// Folders" value, else the "Shell Folders" value, else this Windows version's default.
// nullopt for a virtual folder or one this version lacks.
std::optional<std::u16string> SpecialFolderPath(int csidl);
// Virtual folders (network neighbourhood, printers, ...) have an item list but no path.
bool IsVirtualFolder(int csidl);

// Item lists allocated with CoTaskMemAlloc: one item naming a path, or a virtual folder.
LPITEMIDLIST MakePathIdList(std::u16string_view path);
LPITEMIDLIST MakeVirtualIdList(int csidl);
// The path an item list names; nullopt for a virtual folder or a list not made here. The
// empty list is the desktop.
std::optional<std::u16string> IdListPath(LPCITEMIDLIST pidl);

}  // namespace winplat::shell
