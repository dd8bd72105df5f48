// Registry key handles: what a handle names, the rights it carries, and the Windows access rules.
#pragma once

#include "hive.h"

#include <win/registry.h>
#include <winplat/machine/handles.h>

namespace winplat::registry {

struct KeyObject : HandleObject {
  Hive hive = Hive::LocalMachine;
  std::vector<std::u16string> path;  // below the hive's root
  REGSAM access = 0;
  HandleKind Kind() const override { return HandleKind::RegistryKey; }
};

struct KeyRef {
  Hive hive = Hive::LocalMachine;
  std::vector<std::u16string> path;
  REGSAM access = 0;
  bool predefined = false;
};

// What a handle (predefined or opened) names; ERROR_INVALID_HANDLE for anything else.
LONG ResolveKey(HKEY h, KeyRef* ref);

// The rights granted for a request on a key of the hive, or ERROR_ACCESS_DENIED. Only NT
// checks rights; there a user without administrator rights may only read HKEY_LOCAL_MACHINE.
LONG GrantAccess(Hive hive, REGSAM requested, REGSAM* granted);
// Whether a handle's rights cover a need (always on 95/98/Me).
bool HasAccess(const KeyRef& ref, REGSAM needed);

// Runs fn on the key a handle names, under the hive lock; ERROR_KEY_DELETED when the key is
// gone, ERROR_ACCESS_DENIED when the handle lacks the rights needed.
LONG WithKey(HKEY h, REGSAM needed, bool write, const std::function<LONG(Key& key, bool* changed)>& fn);

// String data as a caller of an "A" call gives and sees it (machine code page), and back.
bool IsStringType(DWORD type);
std::vector<BYTE> AnsiDataToWide(const BYTE* data, size_t size);
std::vector<BYTE> WideDataToAnsi(const std::vector<BYTE>& data);

}  // namespace winplat::registry
