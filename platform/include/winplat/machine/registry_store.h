// Direct access to the registry hives for other platform areas (the spooler keeps its state
// under HKLM\SYSTEM\CurrentControlSet\Control\Print). No handles and no access checks; the
// hives are shared with other processes exactly as through the Reg* calls.
#pragma once

#include <win/base.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace winplat::registry {

enum class Hive { LocalMachine, CurrentUser };

struct ValueData {
  DWORD type = 0;
  std::vector<BYTE> data;
};

// Paths are backslash-separated below the hive's root and compared without regard to case.
// Every call returns an ERROR_ code; a missing key or value is ERROR_FILE_NOT_FOUND.
LONG CreateKey(Hive hive, std::u16string_view path, bool* created = nullptr);
bool KeyExists(Hive hive, std::u16string_view path);
// Deletes the key with everything below it.
LONG DeleteTree(Hive hive, std::u16string_view path);
// Sets values of a key, creating the key when needed; one rewrite of the hive for all of them.
LONG SetValues(Hive hive, std::u16string_view path, const std::vector<std::pair<std::u16string, ValueData>>& values);
LONG SetValue(Hive hive, std::u16string_view path, std::u16string_view name, const ValueData& value);
LONG GetValue(Hive hive, std::u16string_view path, std::u16string_view name, ValueData* value);
LONG DeleteValue(Hive hive, std::u16string_view path, std::u16string_view name);
// Subkey names in enumeration order, and values in enumeration order.
LONG SubkeyNames(Hive hive, std::u16string_view path, std::vector<std::u16string>* names);
LONG Values(Hive hive, std::u16string_view path, std::vector<std::pair<std::u16string, ValueData>>* values);

// Changes that belong together: applied in order under one lock and saved as one rewrite of
// the hive, all of them or (when one fails) none.
struct Change {
  enum class Kind {
    SetValues,    // creates the key when needed
    ClearValues,  // the key's own values; its subkeys stay
    DeleteTree,   // the key and all below it, when it exists
    MoveTree,     // the key and all below it to `to`, which must not exist
  };
  Kind kind = Kind::SetValues;
  std::u16string path, to;
  std::vector<std::pair<std::u16string, ValueData>> values;
};
LONG Apply(Hive hive, const std::vector<Change>& changes);

// Typed data: a REG_SZ with its terminating zero, a REG_DWORD, and the text of a string value
// (nullopt for other types).
ValueData StringValue(std::u16string_view text, DWORD type = 1 /* REG_SZ */);
ValueData DwordValue(DWORD value);
std::optional<std::u16string> AsString(const ValueData& value);
std::optional<DWORD> AsDword(const ValueData& value);

}  // namespace winplat::registry
