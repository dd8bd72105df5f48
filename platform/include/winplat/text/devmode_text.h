// Device modes between their ANSI and wide forms, for every "A" call that takes or gives one:
// the two names change width through the machine's ANSI code page, every other field and the
// driver's private part are copied as they stand.
#pragma once

#include <win/devmode.h>

#include <vector>

namespace winplat {

// The widened record; empty when dm is too short to be a device mode.
std::vector<BYTE> DevmodeToWide(const DEVMODEA* dm);
// An "A" call's device-mode argument widened into *out (left empty when there is none); false,
// with ERROR_INVALID_PARAMETER set, when it is not a device mode. The spooler asks for
// records at least as long as those it keeps.
bool WidenDevmodeArgument(const DEVMODEA* dm, std::vector<BYTE>* out, bool spoolerRecord = false);
inline const DEVMODEW* WidenedOrNull(const std::vector<BYTE>& dm) {
  return dm.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(dm.data());
}
// The narrowed record; empty when dm is shorter than the shortest record the spooler keeps.
std::vector<BYTE> DevmodeToAnsi(const DEVMODEW* dm);

}  // namespace winplat
