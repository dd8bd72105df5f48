// Inside the registry: the key tree of a hive, its text form on disk, and the shared store.
#pragma once

#include <win/error.h>
#include <winplat/machine/registry_store.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace winplat::registry {

struct Value {
  std::u16string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct Key {
  std::u16string name;
  // Keyed by the upper-cased name: NT enumerates subkeys in that order.
  std::map<std::u16string, std::unique_ptr<Key>> subkeys;
  // Values enumerate in the order they were first set.
  std::vector<Value> values;

  Key* Child(std::u16string_view name) const;
  Key* AddChild(std::u16string_view name);  // existing one or a new one
  bool RemoveChild(std::u16string_view name);
  Value* FindValue(std::u16string_view name);
  void SetValue(std::u16string_view name, DWORD type, std::vector<BYTE> data);
  bool RemoveValue(std::u16string_view name);
};

// A key name the hive file can carry: 1..255 units, no backslash, control character or lone
// surrogate.
bool IsValidKeyName(std::u16string_view name);

// Splits "a\b\c" into its names; empty names (doubled or trailing backslashes) are dropped.
std::vector<std::u16string> SplitKeyPath(std::u16string_view path);
// The key at a path below root, or null.
Key* FindKey(Key& root, const std::vector<std::u16string>& path);

// Text form: REGEDIT4 lines in UTF-8. rootName is "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER".
struct ParseOutcome {
  bool ok = false;       // false: not a hive at all (the whole file is refused)
  int skippedLines = 0;  // lines that could not be read and were left out
};
ParseOutcome ParseHive(std::string_view text, std::u16string_view rootName, Key* root);
// Values in their own order (for the file) or sorted by name (for the stable dump).
std::string FormatHive(const Key& root, std::u16string_view rootName, bool sortValues);

const char16_t* HiveRootName(Hive hive);

// Runs fn on the hive's current tree under the machine-wide lock, re-reading the file first
// when another process changed it. A write that fn reports (by setting *changed) is saved
// before the call returns. Fails with ERROR_REGISTRY_CORRUPT for a file that is not a hive.
LONG WithHive(Hive hive, bool write, const std::function<LONG(Key& root, bool* changed)>& fn);

// HKEY_CLASSES_ROOT is this key of HKEY_LOCAL_MACHINE.
inline const std::vector<std::u16string>& ClassesPath() {
  static const std::vector<std::u16string> path = {u"SOFTWARE", u"Classes"};
  return path;
}

}  // namespace winplat::registry
