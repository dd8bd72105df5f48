// Opening, creating, closing and deleting keys.
#include "key_handle.h"

#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

#include <algorithm>

namespace winplat::registry {
namespace {

// Whether a is b or lies above it.
bool IsPrefixOf(const std::vector<std::u16string>& a, const std::vector<std::u16string>& b) {
  // Compares component by component without regard to case; an empty a is a prefix of anything.
  if (a.size() > b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!EqualsNoCase(a[i], b[i])) return false;
  return true;
}

HKEY NewHandle(Hive hive, std::vector<std::u16string> path, REGSAM access) {
  // The handle holds a copy of the path, not a pointer into the tree, so it can outlive its key
  // and is resolved again on each use.
  auto key = std::make_shared<KeyObject>();
  key->hive = hive;
  key->path = std::move(path);
  key->access = access;
  return AddHandle<HKEY>(key);
}

LONG OpenKeyImpl(HKEY h, const std::u16string* subKey, REGSAM sam, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  KeyRef ref;
  LONG r = ResolveKey(h, &ref);
  if (r != ERROR_SUCCESS) return r;
  // An empty subKey gives a new handle to the same key.
  auto path = ref.path;
  if (subKey)
    for (auto& name : SplitKeyPath(*subKey)) path.push_back(name);
  REGSAM granted = 0;
  r = WithHive(ref.hive, false, [&](Key& root, bool*) -> LONG {
    // The handle's own key is checked first, so a deleted base reports ERROR_KEY_DELETED rather
    // than ERROR_FILE_NOT_FOUND.
    if (!FindKey(root, ref.path)) return ERROR_KEY_DELETED;
    if (!FindKey(root, path)) return ERROR_FILE_NOT_FOUND;
    // The rights come from the request and the hive, not from the rights held by h.
    return GrantAccess(ref.hive, sam, &granted);
  });
  if (r != ERROR_SUCCESS) return r;
  *result = NewHandle(ref.hive, std::move(path), granted);
  return ERROR_SUCCESS;
}

LONG CreateKeyImpl(HKEY h, const std::u16string* subKey, REGSAM sam, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (subKey && !subKey->empty() && subKey->front() == u'\\') return ERROR_BAD_PATHNAME;
  KeyRef ref;
  LONG r = ResolveKey(h, &ref);
  if (r != ERROR_SUCCESS) return r;
  auto names = subKey ? SplitKeyPath(*subKey) : std::vector<std::u16string>();
  // Names are checked before the hive lock is taken, so a bad name changes nothing.
  for (auto& name : names)
    if (!IsValidKeyName(name)) return ERROR_INVALID_PARAMETER;
  auto path = ref.path;
  path.insert(path.end(), names.begin(), names.end());
  REGSAM granted = 0;
  bool created = false;
  r = WithHive(ref.hive, true, [&](Key& root, bool* changed) -> LONG {
    Key* key = FindKey(root, ref.path);
    if (!key) return ERROR_KEY_DELETED;
    size_t depth = 0;
    while (depth < names.size() && key->Child(names[depth])) key = key->Child(names[depth++]);
    // Rights are settled before anything is made, so a refused request leaves the tree untouched.
    LONG access = GrantAccess(ref.hive, sam, &granted);
    if (access != ERROR_SUCCESS) return access;
    // Nothing to make: existing keys open even without KEY_CREATE_SUB_KEY on h.
    if (depth == names.size()) return ERROR_SUCCESS;
    // Making a key needs the right to add subkeys through the handle given.
    if (!HasAccess(ref, KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    // For "A\\B\\C" with only A present, depth is 1 and B then C are added, giving
    // REG_CREATED_NEW_KEY.
    for (; depth < names.size(); ++depth) key = key->AddChild(names[depth]);
    created = *changed = true;
    return ERROR_SUCCESS;
  });
  if (r != ERROR_SUCCESS) return r;
  *result = NewHandle(ref.hive, std::move(path), granted);
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

// NT refuses a key that still has subkeys; 95/98/Me delete the whole tree.
LONG DeleteKeyImpl(HKEY h, const std::u16string* subKey) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  KeyRef ref;
  LONG r = ResolveKey(h, &ref);
  if (r != ERROR_SUCCESS) return r;
  auto path = ref.path;
  for (auto& name : SplitKeyPath(*subKey)) path.push_back(name);
  // An empty subKey on a predefined handle would remove a root.
  if (path.size() == ref.path.size() && ref.predefined) return ERROR_ACCESS_DENIED;
  if (path.empty()) return ERROR_ACCESS_DENIED;
  // HKEY_CLASSES_ROOT lives in this key: it cannot go.
  if (ref.hive == Hive::LocalMachine && IsPrefixOf(path, ClassesPath())) return ERROR_ACCESS_DENIED;
  bool nt = Machine().IsNT();
  return WithHive(ref.hive, true, [&](Key& root, bool* changed) -> LONG {
    if (!FindKey(root, ref.path)) return ERROR_KEY_DELETED;
    // Here path holds at least one name, so end() - 1 is valid.
    Key* parent = FindKey(root, std::vector<std::u16string>(path.begin(), path.end() - 1));
    Key* target = parent ? parent->Child(path.back()) : nullptr;
    if (!target) return ERROR_FILE_NOT_FOUND;
    REGSAM granted = 0;
    // Only the hive rule is applied here, not the rights held by h.
    if (GrantAccess(ref.hive, DELETE, &granted) != ERROR_SUCCESS) return ERROR_ACCESS_DENIED;
    if (nt && !target->subkeys.empty()) return ERROR_ACCESS_DENIED;
    // On 95/98/Me the whole subtree is freed with the child, since its slot owns it.
    parent->RemoveChild(path.back());
    *changed = true;
    return ERROR_SUCCESS;
  });
}

std::u16string Wide(LPCSTR text) { return AnsiToWide(text); }

}  // namespace
}  // namespace winplat::registry

using namespace winplat::registry;

WINBASEAPI LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                                          const LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition) {
  std::u16string sub(winplat::WideView(lpSubKey));
  return CreateKeyImpl(hKey, lpSubKey ? &sub : nullptr, samDesired, phkResult, lpdwDisposition);
}

WINBASEAPI LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                                          const LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition) {
  std::u16string sub = Wide(lpSubKey);
  return CreateKeyImpl(hKey, lpSubKey ? &sub : nullptr, samDesired, phkResult, lpdwDisposition);
}

// The old calls hand back the same handle for an empty name.
WINBASEAPI LSTATUS WINAPI RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  // The handle returned is hKey itself, so no new handle exists and one RegCloseKey ends both
  // uses.
  if (!lpSubKey || !*lpSubKey) {
    KeyRef ref;
    LONG r = ResolveKey(hKey, &ref);
    if (r == ERROR_SUCCESS) *phkResult = hKey;
    return r;
  }
  // MAXIMUM_ALLOWED yields every right the hive permits.
  return RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED, nullptr, phkResult,
                         nullptr);
}

WINBASEAPI LSTATUS WINAPI RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  std::u16string sub = Wide(lpSubKey);
  return RegCreateKeyW(hKey, lpSubKey ? sub.c_str() : nullptr, phkResult);
}

WINBASEAPI LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  std::u16string sub(winplat::WideView(lpSubKey));
  return OpenKeyImpl(hKey, &sub, samDesired, phkResult);
}

WINBASEAPI LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  std::u16string sub = Wide(lpSubKey);
  return OpenKeyImpl(hKey, &sub, samDesired, phkResult);
}

WINBASEAPI LSTATUS WINAPI RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  if (!lpSubKey || !*lpSubKey) {
    KeyRef ref;
    LONG r = ResolveKey(hKey, &ref);
    if (r == ERROR_SUCCESS) *phkResult = hKey;
    return r;
  }
  return RegOpenKeyExW(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
}

WINBASEAPI LSTATUS WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  std::u16string sub = Wide(lpSubKey);
  return RegOpenKeyW(hKey, lpSubKey ? sub.c_str() : nullptr, phkResult);
}

WINBASEAPI LSTATUS WINAPI RegCloseKey(HKEY hKey) {
  KeyRef ref;
  LONG r = ResolveKey(hKey, &ref);
  // Predefined handles are never removed; closing one succeeds and does nothing.
  if (r != ERROR_SUCCESS || ref.predefined) return r;
  return winplat::HandleTable::Instance().Remove(winplat::HandleId(hKey), winplat::HandleKind::RegistryKey)
             ? ERROR_SUCCESS
             : ERROR_INVALID_HANDLE;
}

// Every change is on disk when its call returns.
WINBASEAPI LSTATUS WINAPI RegFlushKey(HKEY hKey) {
  KeyRef ref;
  // Only the handle is checked.
  return ResolveKey(hKey, &ref);
}

WINBASEAPI LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  std::u16string sub(winplat::WideView(lpSubKey));
  // A null name is an error here, while the create calls take it as the handle's own key.
  return DeleteKeyImpl(hKey, lpSubKey ? &sub : nullptr);
}

WINBASEAPI LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  std::u16string sub = Wide(lpSubKey);
  return DeleteKeyImpl(hKey, lpSubKey ? &sub : nullptr);
}
