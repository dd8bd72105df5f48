// The handle-free registry calls of winplat/machine/registry_store.h.
#include "hive.h"

#include <win/error.h>
#include <winplat/text/text.h>

namespace winplat::registry {
namespace {

// The key at path, created with its parents when create is set; null with *error set.
Key* Walk(Key& root, std::u16string_view path, bool create, bool* created, LONG* error) {
  // Starts at the root, so an empty path returns the root itself and leaves *error untouched.
  Key* key = &root;
  // Each name is looked up before anything is made: for "A\B" with only A present and create set,
  // A is reused and only B is added.
  for (auto& name : SplitKeyPath(path)) {
    Key* child = key->Child(name);
    if (!child) {
      if (!create) {
        *error = ERROR_FILE_NOT_FOUND;
        return nullptr;
      }
      // The name is checked only when a child has to be made; a name that reaches an existing
      // child skips this test.
      if (!IsValidKeyName(name)) {
        *error = ERROR_INVALID_PARAMETER;
        return nullptr;
      }
      child = key->AddChild(name);
      // *created is only ever set to true here, so callers start it at false; keys made before a
      // later invalid name stay in the tree.
      if (created) *created = true;
    }
    key = child;
  }
  return key;
}

// Deep copy: values are copied and each child is cloned recursively under the same map key, so the
// copy shares no Key with the original.
std::unique_ptr<Key> Clone(const Key& key) {
  auto copy = std::make_unique<Key>();
  copy->name = key.name;
  copy->values = key.values;
  for (auto& [upper, child] : key.subkeys) copy->subkeys.emplace(upper, Clone(*child));
  return copy;
}

// Takes the key at path out of the tree; null when there is none.
std::unique_ptr<Key> Detach(Key& root, std::u16string_view path) {
  auto names = SplitKeyPath(path);
  // An empty path names the root, which is never detached.
  if (names.empty()) return nullptr;
  // The parent is found from every name but the last: for "A\B\C" that is ["A","B"].
  Key* parent = FindKey(root, std::vector<std::u16string>(names.begin(), names.end() - 1));
  if (!parent) return nullptr;
  // Children are keyed by their upper-cased name, so this lookup ignores case.
  auto it = parent->subkeys.find(Upcase(names.back()));
  if (it == parent->subkeys.end()) return nullptr;
  // Ownership moves out before the erase, so the subtree survives leaving the map and passes to
  // the caller.
  auto key = std::move(it->second);
  parent->subkeys.erase(it);
  return key;
}

LONG ApplyOne(Key& root, const Change& change) {
  LONG error = ERROR_SUCCESS;
  switch (change.kind) {
    case Change::Kind::SetValues: {
      Key* key = Walk(root, change.path, true, nullptr, &error);
      if (!key) return error;
      for (auto& [name, value] : change.values) key->SetValue(name, value.type, value.data);
      return ERROR_SUCCESS;
    }
    case Change::Kind::ClearValues: {
      // Unlike SetValues this never creates, so a missing key returns the ERROR_FILE_NOT_FOUND
      // written by Walk.
      Key* key = Walk(root, change.path, false, nullptr, &error);
      if (key) key->values.clear();
      return error;
    }
    case Change::Kind::DeleteTree:
      // A missing path is not an error here: Detach's null result is dropped and success returned.
      if (SplitKeyPath(change.path).empty()) return ERROR_ACCESS_DENIED;
      Detach(root, change.path);
      return ERROR_SUCCESS;
    case Change::Kind::MoveTree: {
      auto target = SplitKeyPath(change.to);
      if (target.empty()) return ERROR_ACCESS_DENIED;
      // Any key already at the target stops the move before the source is touched, so nothing is
      // overwritten.
      if (FindKey(root, target)) return ERROR_ALREADY_EXISTS;
      auto key = Detach(root, change.path);
      if (!key) return ERROR_FILE_NOT_FOUND;
      // This runs after the source is detached; Apply works on a clone, so a failure here never
      // reaches the hive.
      if (!IsValidKeyName(target.back())) return ERROR_INVALID_PARAMETER;
      std::u16string parentPath;
      // Joins every name but the last, each followed by a backslash: target ["A","B","C"] gives
      // "A\B\", and a one-name target gives "", the root.
      for (size_t i = 0; i + 1 < target.size(); ++i) parentPath += target[i] + u"\\";
      Key* parent = Walk(root, parentPath, true, nullptr, &error);
      if (!parent) return error;
      // The stored name keeps the target's spelling, while the map key is upper-cased to match the
      // lookups in Detach.
      key->name = target.back();
      parent->subkeys[Upcase(target.back())] = std::move(key);
      return ERROR_SUCCESS;
    }
  }
  // Reached only for a kind that none of the cases handles.
  return ERROR_INVALID_PARAMETER;
}

}  // namespace

LONG Apply(Hive hive, const std::vector<Change>& changes) {
  // The second argument is true in every call here that may modify the tree and false in the
  // read-only ones.
  return WithHive(hive, true, [&](Key& root, bool* changed) -> LONG {
    // Worked on a copy, so that a change that fails half-way leaves the hive untouched.
    auto copy = Clone(root);
    // Stops at the first failing change and returns its code; the copy is then dropped.
    for (auto& change : changes)
      if (LONG error = ApplyOne(*copy, change)) return error;
    // The tree is replaced in one assignment, only after every change succeeded; an empty list
    // leaves changed false.
    root = std::move(*copy);
    *changed = !changes.empty();
    return ERROR_SUCCESS;
  });
}

LONG CreateKey(Hive hive, std::u16string_view path, bool* created) {
  // Cleared before WithHive so the caller sees false even if the hive call fails before the lambda
  // runs.
  if (created) *created = false;
  return WithHive(hive, true, [&](Key& root, bool* changed) -> LONG {
    LONG error = ERROR_SUCCESS;
    bool made = false;
    // Only a newly made key marks the hive changed; opening an existing one leaves it unmodified.
    Walk(root, path, true, &made, &error);
    *changed = made;
    if (created) *created = made;
    return error;
  });
}

bool KeyExists(Hive hive, std::u16string_view path) {
  // Any failure, whether a missing key or an error from WithHive itself, reads as false.
  return WithHive(hive, false, [&](Key& root, bool*) -> LONG {
           LONG error = ERROR_SUCCESS;
           Walk(root, path, false, nullptr, &error);
           return error;
         }) == ERROR_SUCCESS;
}

LONG DeleteTree(Hive hive, std::u16string_view path) {
  // Split outside the lambda so the root check fails before the hive is opened.
  auto names = SplitKeyPath(path);
  if (names.empty()) return ERROR_ACCESS_DENIED;  // the root itself stays
  return WithHive(hive, true, [&](Key& root, bool* changed) -> LONG {
    std::vector<std::u16string> parentPath(names.begin(), names.end() - 1);
    Key* parent = FindKey(root, parentPath);
    // Unlike the DeleteTree change in Apply, a missing key is reported here as
    // ERROR_FILE_NOT_FOUND.
    if (!parent || !parent->RemoveChild(names.back())) return ERROR_FILE_NOT_FOUND;
    *changed = true;
    return ERROR_SUCCESS;
  });
}

LONG SetValues(Hive hive, std::u16string_view path, const std::vector<std::pair<std::u16string, ValueData>>& values) {
  return WithHive(hive, true, [&](Key& root, bool* changed) -> LONG {
    LONG error = ERROR_SUCCESS;
    bool made = false;
    // changed is set before the null check, so keys created before an invalid name still mark the
    // hive changed.
    Key* key = Walk(root, path, true, &made, &error);
    *changed = made;
    if (!key) return error;
    // An empty value list on an existing key changes nothing.
    for (auto& [name, value] : values) key->SetValue(name, value.type, value.data);
    *changed = made || !values.empty();
    return ERROR_SUCCESS;
  });
}

LONG SetValue(Hive hive, std::u16string_view path, std::u16string_view name, const ValueData& value) {
  // Goes through SetValues with one pair, so a missing key path is created.
  return SetValues(hive, path, {{std::u16string(name), value}});
}

LONG GetValue(Hive hive, std::u16string_view path, std::u16string_view name, ValueData* value) {
  return WithHive(hive, false, [&](Key& root, bool*) -> LONG {
    LONG error = ERROR_SUCCESS;
    Key* key = Walk(root, path, false, nullptr, &error);
    if (!key) return error;
    Value* v = key->FindValue(name);
    if (!v) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    // value may be null, which turns the call into an existence test for the value.
    if (value) *value = {v->type, v->data};
    return static_cast<LONG>(ERROR_SUCCESS);
  });
}

LONG DeleteValue(Hive hive, std::u16string_view path, std::u16string_view name) {
  return WithHive(hive, true, [&](Key& root, bool* changed) -> LONG {
    LONG error = ERROR_SUCCESS;
    Key* key = Walk(root, path, false, nullptr, &error);
    if (!key) return error;
    if (!key->RemoveValue(name)) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    *changed = true;
    return static_cast<LONG>(ERROR_SUCCESS);
  });
}

LONG SubkeyNames(Hive hive, std::u16string_view path, std::vector<std::u16string>* names) {
  // Cleared first, so any failure leaves names empty.
  names->clear();
  return WithHive(hive, false, [&](Key& root, bool*) -> LONG {
    LONG error = ERROR_SUCCESS;
    Key* key = Walk(root, path, false, nullptr, &error);
    if (!key) return error;
    // Reports each child's stored name, not its upper-cased map key, in the subkeys' iteration
    // order.
    for (auto& [upper, child] : key->subkeys) names->push_back(child->name);
    return static_cast<LONG>(ERROR_SUCCESS);
  });
}

LONG Values(Hive hive, std::u16string_view path, std::vector<std::pair<std::u16string, ValueData>>* values) {
  // Cleared first, so any failure leaves values empty.
  values->clear();
  return WithHive(hive, false, [&](Key& root, bool*) -> LONG {
    LONG error = ERROR_SUCCESS;
    Key* key = Walk(root, path, false, nullptr, &error);
    if (!key) return error;
    for (auto& v : key->values) values->push_back({v.name, {v.type, v.data}});
    return static_cast<LONG>(ERROR_SUCCESS);
  });
}

ValueData StringValue(std::u16string_view text, DWORD type) {
  ValueData v;
  v.type = type;
  for (char16_t c : text) {
    // Each code unit is written low byte first: u"ab" gives 61 00 62 00, then two zero bytes end
    // it, six bytes in all.
    v.data.push_back(static_cast<BYTE>(c & 0xFF));
    v.data.push_back(static_cast<BYTE>(c >> 8));
  }
  v.data.insert(v.data.end(), {0, 0});
  return v;
}

ValueData DwordValue(DWORD value) {
  // Little-endian: 0x12345678 becomes 78 56 34 12.
  return {4, {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
              static_cast<BYTE>(value >> 24)}};
}

std::optional<std::u16string> AsString(const ValueData& value) {
  // Only types 1 and 2 are read as text; any other type gives nullopt.
  if (value.type != 1 && value.type != 2) return std::nullopt;
  std::u16string text;
  // Bytes are paired low then high; an odd trailing byte is skipped.
  for (size_t i = 0; i + 1 < value.data.size(); i += 2)
    text += static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
  // The text ends at the first zero unit: bytes 61 00 00 00 62 00 give "a".
  size_t zero = text.find(u'\0');
  if (zero != std::u16string::npos) text.resize(zero);
  return text;
}

std::optional<DWORD> AsDword(const ValueData& value) {
  // Needs exactly four bytes; a type-4 value of any other length gives nullopt.
  if (value.type != 4 || value.data.size() != 4) return std::nullopt;
  // The top byte is widened to DWORD before its shift, since a BYTE promotes to int and shifting
  // 0x80 or more left by 24 would overflow int.
  return value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) | (static_cast<DWORD>(value.data[3]) << 24);
}

}  // namespace winplat::registry
