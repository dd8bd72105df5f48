/*
 * Turns an HKEY into a KeyRef, which holds a hive, a path below its root and the rights held. It
 * also works out the rights a request may get, and runs callers' work on the named key inside
 * WithHive. Rights are checked only on NT, where a non-administrator gets only KEY_READ on the
 * machine hive. Separately, it converts string data between the machine code page and
 * little-endian UTF-16.
 */
#include "key_handle.h"

#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>

namespace winplat::registry {
namespace {

// Rights that change keys; a request is denied when it asks for any of these beyond what the hive
// allows.
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

bool ReadOnlyHive(Hive hive) {
  const auto& m = Machine();
  return m.IsNT() && !m.isAdmin && hive == Hive::LocalMachine;
}

}  // namespace

LONG ResolveKey(HKEY h, KeyRef* ref) {
  switch (HandleId(h)) {
    // The first predefined handle maps to the classes path inside the machine hive.
    case 0x80000000u:
      *ref = {Hive::LocalMachine, ClassesPath(), 0, true};
      break;
    case 0x80000001u:
      *ref = {Hive::CurrentUser, {}, 0, true};
      break;
    case 0x80000002u:
      *ref = {Hive::LocalMachine, {}, 0, true};
      break;
    default: {
      auto key = LookupHandle<KeyObject>(h, HandleKind::RegistryKey);
      if (!key) return ERROR_INVALID_HANDLE;
      *ref = {key->hive, key->path, key->access, false};
      return ERROR_SUCCESS;
    }
  }
  // Predefined handles get their rights recomputed on each call, while opened handles keep the
  // rights fixed when they were opened.
  ref->access = ReadOnlyHive(ref->hive) ? KEY_READ : KEY_ALL_ACCESS;
  return ERROR_SUCCESS;
}

LONG GrantAccess(Hive hive, REGSAM requested, REGSAM* granted) {
  requested &= ~static_cast<REGSAM>(KEY_WOW64_32KEY | KEY_WOW64_64KEY);
  if (!Machine().IsNT()) {
    *granted = KEY_ALL_ACCESS;
    return ERROR_SUCCESS;
  }
  REGSAM allowed = ReadOnlyHive(hive) ? KEY_READ : KEY_ALL_ACCESS;
  REGSAM mapped = requested & ~static_cast<REGSAM>(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL |
                                                   MAXIMUM_ALLOWED);
  if (requested & GENERIC_READ) mapped |= KEY_READ;
  if (requested & GENERIC_EXECUTE) mapped |= KEY_EXECUTE;
  if (requested & GENERIC_WRITE) mapped |= KEY_WRITE;
  if (requested & GENERIC_ALL) mapped |= KEY_ALL_ACCESS;
  // On NT a non-administrator asking MAXIMUM_ALLOWED on the machine hive gets KEY_READ, while
  // KEY_SET_VALUE or GENERIC_ALL there is refused.
  if (requested & MAXIMUM_ALLOWED) mapped |= allowed;
  if ((mapped & kWriteRights) & ~allowed) return ERROR_ACCESS_DENIED;
  *granted = mapped;
  return ERROR_SUCCESS;
}

bool HasAccess(const KeyRef& ref, REGSAM needed) { return !Machine().IsNT() || (ref.access & needed) == needed; }

LONG WithKey(HKEY h, REGSAM needed, bool write, const std::function<LONG(Key& key, bool* changed)>& fn) {
  KeyRef ref;
  LONG r = ResolveKey(h, &ref);
  if (r != ERROR_SUCCESS) return r;
  if (!HasAccess(ref, needed)) return ERROR_ACCESS_DENIED;
  // The key is looked up again inside the hive lock, so a key removed since the handle was opened
  // gives ERROR_KEY_DELETED.
  return WithHive(ref.hive, write, [&](Key& root, bool* changed) -> LONG {
    Key* key = FindKey(root, ref.path);
    if (!key) return ERROR_KEY_DELETED;
    return fn(*key, changed);
  });
}

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

std::vector<BYTE> AnsiDataToWide(const BYTE* data, size_t size) {
  auto wide = AnsiToWide(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<BYTE> out;
  // Two bytes per unit, low byte first; no terminator is added.
  out.reserve(wide.size() * 2);
  for (char16_t c : wide) {
    out.push_back(static_cast<BYTE>(c & 0xFF));
    out.push_back(static_cast<BYTE>(c >> 8));
  }
  return out;
}

std::vector<BYTE> WideDataToAnsi(const std::vector<BYTE>& data) {
  std::u16string wide;
  // A trailing odd byte is ignored.
  for (size_t i = 0; i + 1 < data.size(); i += 2) wide += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  auto ansi = WideToAnsi(wide);
  return std::vector<BYTE>(ansi.begin(), ansi.end());
}

}  // namespace winplat::registry
