// Values, enumeration and key information.
#include "key_handle.h"

#include <winplat/text/codepage.h>
#include <winplat/text/text.h>

#include <cstring>

namespace winplat::registry {
namespace {

// The name as the caller's form spells it: UTF-16 for "W", machine code page for "A".
std::u16string NameIn(const std::u16string& name, const WCHAR*) { return name; }
// The pointer only selects the overload and is never read, so a null one works.
std::string NameIn(const std::u16string& name, const char*) { return WideToAnsi(name); }

// Copies a name with its terminating zero into a buffer of *count characters; on success
// *count becomes the length without the zero. Too small: ERROR_MORE_DATA, nothing touched.
template <class Ch>
LONG CopyName(const std::basic_string<Ch>& name, Ch* buffer, LPDWORD count) {
  // Counts are in characters, and the buffer needs room for the zero: "Run" needs a *count of at
  // least 4, and with 3 the call fails and *count stays 3.
  if (!buffer || !count) return ERROR_INVALID_PARAMETER;
  if (*count <= name.size()) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.data(), name.size() * sizeof(Ch));
  buffer[name.size()] = 0;
  *count = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// The size protocol of value data: no buffer gives the size, a short one ERROR_MORE_DATA with it.
LONG CopyData(const std::vector<BYTE>& data, LPBYTE buffer, LPDWORD size) {
  // Without size nothing is reported or copied; callers reject a buffer that has no size before
  // reaching this.
  if (!size) return ERROR_SUCCESS;
  DWORD needed = static_cast<DWORD>(data.size());
  if (!buffer) {
    *size = needed;
    return ERROR_SUCCESS;
  }
  // With 6 bytes of data and a *size of 4, *size becomes 6 and nothing is copied.
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (needed) std::memcpy(buffer, data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

std::vector<BYTE> DataFor(const Value& v, bool ansi) {
  // "A" callers see string types in the machine code page, so the sizes they get are those of the
  // converted bytes.
  return ansi && IsStringType(v.type) ? WideDataToAnsi(v.data) : v.data;
}

LONG QueryValue(HKEY h, const std::u16string& name, bool ansi, LPDWORD reserved, LPDWORD type, LPBYTE data,
                LPDWORD size) {
  // The reserved pointer must be null.
  if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
  Value found;
  LONG r = WithKey(h, KEY_QUERY_VALUE, false, [&](Key& key, bool*) -> LONG {
    Value* v = key.FindValue(name);
    if (!v) return ERROR_FILE_NOT_FOUND;
    // The value is copied out so that conversion and copying run after the hive lock is released.
    found = *v;
    return ERROR_SUCCESS;
  });
  if (r != ERROR_SUCCESS) return r;
  // The type is written even when the buffer then proves too small.
  if (type) *type = found.type;
  return CopyData(DataFor(found, ansi), data, size);
}

LONG SetValue(HKEY h, const std::u16string& name, DWORD type, const BYTE* data, DWORD size, bool ansi) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> stored;
  // Conversion runs before the lock is taken; the type is stored as given, without a check.
  if (ansi && IsStringType(type)) stored = AnsiDataToWide(data, size);
  else if (size) stored.assign(data, data + size);
  // An empty name sets the default value, which the text form writes as @.
  return WithKey(h, KEY_SET_VALUE, true, [&](Key& key, bool* changed) -> LONG {
    key.SetValue(name, type, std::move(stored));
    *changed = true;
    return ERROR_SUCCESS;
  });
}

LONG DeleteValue(HKEY h, const std::u16string& name) {
  // Deleting needs the same KEY_SET_VALUE right as setting.
  return WithKey(h, KEY_SET_VALUE, true, [&](Key& key, bool* changed) -> LONG {
    if (!key.RemoveValue(name)) return ERROR_FILE_NOT_FOUND;
    *changed = true;
    return ERROR_SUCCESS;
  });
}

template <class Ch>
LONG EnumValue(HKEY h, DWORD index, Ch* name, LPDWORD nameCount, LPDWORD reserved, LPDWORD type, LPBYTE data,
               LPDWORD size) {
  if (!name || !nameCount || reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
  Value found;
  LONG r = WithKey(h, KEY_QUERY_VALUE, false, [&](Key& key, bool*) -> LONG {
    // Indexes follow stored order; deleting a value shifts each one after it down by one.
    if (index >= key.values.size()) return ERROR_NO_MORE_ITEMS;
    found = key.values[index];
    return ERROR_SUCCESS;
  });
  if (r != ERROR_SUCCESS) return r;
  // The name is copied first, so a short name buffer fails before type or data are touched.
  r = CopyName(NameIn(found.name, name), name, nameCount);
  if (r != ERROR_SUCCESS) return r;
  if (type) *type = found.type;
  // One-byte characters mean an "A" call.
  return CopyData(DataFor(found, sizeof(Ch) == 1), data, size);
}

template <class Ch>
LONG EnumKey(HKEY h, DWORD index, Ch* name, LPDWORD nameCount, LPDWORD reserved, Ch* cls, LPDWORD clsCount,
             PFILETIME lastWrite) {
  if (!name || !nameCount || reserved || (cls && !clsCount)) return ERROR_INVALID_PARAMETER;
  std::u16string found;
  LONG r = WithKey(h, KEY_ENUMERATE_SUB_KEYS, false, [&](Key& key, bool*) -> LONG {
    // Indexes follow the order in which subkeys iterates.
    if (index >= key.subkeys.size()) return ERROR_NO_MORE_ITEMS;
    auto it = key.subkeys.begin();
    std::advance(it, index);
    found = it->second->name;
    return ERROR_SUCCESS;
  });
  if (r != ERROR_SUCCESS) return r;
  r = CopyName(NameIn(found, name), name, nameCount);
  if (r != ERROR_SUCCESS) return r;
  // Keys carry no class; last-write times are not kept.
  if (cls) {
    // A class buffer needs room only for the zero.
    if (*clsCount < 1) return ERROR_MORE_DATA;
    cls[0] = 0;
    *clsCount = 0;
  }
  if (lastWrite) *lastWrite = {0, 0};
  return ERROR_SUCCESS;
}

template <class Ch>
LONG QueryInfo(HKEY h, Ch* cls, LPDWORD clsCount, LPDWORD reserved, LPDWORD subKeys, LPDWORD maxSubKeyLen,
               LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen, LPDWORD maxValueLen,
               LPDWORD securityDescriptor, PFILETIME lastWrite) {
  if (reserved || (cls && !clsCount)) return ERROR_INVALID_PARAMETER;
  bool ansi = sizeof(Ch) == 1;
  DWORD nSub = 0, nValues = 0, maxSub = 0, maxName = 0, maxData = 0;
  // Only KEY_QUERY_VALUE is needed, not KEY_ENUMERATE_SUB_KEYS.
  LONG r = WithKey(h, KEY_QUERY_VALUE, false, [&](Key& key, bool*) -> LONG {
    nSub = static_cast<DWORD>(key.subkeys.size());
    nValues = static_cast<DWORD>(key.values.size());
    for (auto& [upper, child] : key.subkeys)
      maxSub = std::max(maxSub, static_cast<DWORD>(NameIn(child->name, cls).size()));
    for (auto& v : key.values) {
      maxName = std::max(maxName, static_cast<DWORD>(NameIn(v.name, cls).size()));
      // Data sizes are in bytes after any code-page conversion, matching what QueryValue reports.
      maxData = std::max(maxData, static_cast<DWORD>(DataFor(v, ansi).size()));
    }
    return ERROR_SUCCESS;
  });
  if (r != ERROR_SUCCESS) return r;
  if (cls) {
    if (*clsCount < 1) return ERROR_MORE_DATA;
    cls[0] = 0;
  }
  // The class length is set to zero whether or not a buffer was given.
  if (clsCount) *clsCount = 0;
  if (subKeys) *subKeys = nSub;
  if (maxSubKeyLen) *maxSubKeyLen = maxSub;
  if (maxClassLen) *maxClassLen = 0;
  if (values) *values = nValues;
  if (maxValueNameLen) *maxValueNameLen = maxName;
  if (maxValueLen) *maxValueLen = maxData;
  if (securityDescriptor) *securityDescriptor = 0;
  if (lastWrite) *lastWrite = {0, 0};
  return ERROR_SUCCESS;
}

std::u16string Name(LPCWSTR name) { return std::u16string(WideView(name)); }
// "A" names are converted from the machine code page first, so lookups always compare UTF-16
// names.
std::u16string Name(LPCSTR name) { return AnsiToWide(name); }

}  // namespace
}  // namespace winplat::registry

using namespace winplat::registry;

WINBASEAPI LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                           LPBYTE lpData, LPDWORD lpcbData) {
  return QueryValue(hKey, Name(lpValueName), false, lpReserved, lpType, lpData, lpcbData);
}

WINBASEAPI LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                           LPBYTE lpData, LPDWORD lpcbData) {
  return QueryValue(hKey, Name(lpValueName), true, lpReserved, lpType, lpData, lpcbData);
}

WINBASEAPI LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                                         DWORD cbData) {
  return SetValue(hKey, Name(lpValueName), dwType, lpData, cbData, false);
}

WINBASEAPI LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                                         DWORD cbData) {
  return SetValue(hKey, Name(lpValueName), dwType, lpData, cbData, true);
}

WINBASEAPI LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  return DeleteValue(hKey, Name(lpValueName));
}

WINBASEAPI LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  return DeleteValue(hKey, Name(lpValueName));
}

WINBASEAPI LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                                        LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return EnumValue(hKey, dwIndex, lpValueName, lpcchValueName, lpReserved, lpType, lpData, lpcbData);
}

WINBASEAPI LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                                        LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return EnumValue(hKey, dwIndex, lpValueName, lpcchValueName, lpReserved, lpType, lpData, lpcbData);
}

WINBASEAPI LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                                        LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcchClass,
                                        PFILETIME lpftLastWriteTime) {
  return EnumKey(hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass, lpcchClass, lpftLastWriteTime);
}

WINBASEAPI LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                                        LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                                        PFILETIME lpftLastWriteTime) {
  return EnumKey(hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass, lpcchClass, lpftLastWriteTime);
}

WINBASEAPI LSTATUS WINAPI RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName) {
  // cchName is a copy, so the caller's count is never updated; only the buffer is filled.
  return RegEnumKeyExW(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

WINBASEAPI LSTATUS WINAPI RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
  return RegEnumKeyExA(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

WINBASEAPI LSTATUS WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                           LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                           LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                           LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                           PFILETIME lpftLastWriteTime) {
  return QueryInfo(hKey, lpClass, lpcchClass, lpReserved, lpcSubKeys, lpcbMaxSubKeyLen, lpcbMaxClassLen, lpcValues,
                   lpcbMaxValueNameLen, lpcbMaxValueLen, lpcbSecurityDescriptor, lpftLastWriteTime);
}

WINBASEAPI LSTATUS WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                           LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                           LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                           LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                           PFILETIME lpftLastWriteTime) {
  return QueryInfo(hKey, lpClass, lpcchClass, lpReserved, lpcSubKeys, lpcbMaxSubKeyLen, lpcbMaxClassLen, lpcValues,
                   lpcbMaxValueNameLen, lpcbMaxValueLen, lpcbSecurityDescriptor, lpftLastWriteTime);
}
