// Device modes between their ANSI and wide forms (winplat/text/devmode_text.h).
#include <winplat/text/codepage.h>
#include <winplat/text/devmode_text.h>

#include <cstddef>
#include <cstring>

#include "spooler_internal.h"

namespace winplat {
namespace {

constexpr size_t kNameChars = 32;
constexpr size_t kWidening = kNameChars * 2;  // the wide record is this much longer
constexpr size_t kMinimumWide = 188;          // the shortest device mode the spooler keeps
// The shortest ANSI record a program may hand in: the device name, the versions, the sizes
// and dmFields.
constexpr size_t kMinimumAnsi = offsetof(DEVMODEA, dmFields) + sizeof(DWORD);

std::u16string NarrowName(const BYTE* name) {
  return AnsiToWide(std::string(reinterpret_cast<const char*>(name), strnlen(reinterpret_cast<const char*>(name), kNameChars)));
}

void PutWideName(WCHAR* out, const std::u16string& name) {
  size_t n = std::min(name.size(), kNameChars - 1);
  std::memcpy(out, name.data(), n * sizeof(WCHAR));
  out[n] = 0;
}

void PutAnsiName(BYTE* out, const WCHAR* name) {
  size_t len = 0;
  while (len < kNameChars && name[len]) ++len;
  CopyAnsiField(reinterpret_cast<char*>(out), kNameChars, std::u16string_view(name, len));
}

}  // namespace

std::vector<BYTE> DevmodeToWide(const DEVMODEA* dm) {
  if (!dm || dm->dmSize < kMinimumAnsi) return {};
  size_t ansiSize = dm->dmSize, extra = dm->dmDriverExtra;
  std::vector<BYTE> wide(ansiSize + kWidening + extra, 0);
  const BYTE* a = reinterpret_cast<const BYTE*>(dm);
  auto* w = reinterpret_cast<DEVMODEW*>(wide.data());
  const size_t formA = offsetof(DEVMODEA, dmFormName), formW = offsetof(DEVMODEW, dmFormName);
  PutWideName(w->dmDeviceName, NarrowName(dm->dmDeviceName));
  // A record that ends before the form name (an old one) is copied as far as it goes.
  std::memcpy(wide.data() + kNameChars * 2, a + kNameChars, std::min(ansiSize, formA) - kNameChars);
  if (ansiSize >= formA + kNameChars) {
    PutWideName(w->dmFormName, NarrowName(dm->dmFormName));
    std::memcpy(wide.data() + formW + kNameChars * 2, a + formA + kNameChars, ansiSize - formA - kNameChars);
  }
  w->dmSize = static_cast<WORD>(ansiSize + kWidening);
  std::memcpy(wide.data() + ansiSize + kWidening, a + ansiSize, extra);
  return wide;
}

std::vector<BYTE> DevmodeToAnsi(const DEVMODEW* dm) {
  if (!dm || dm->dmSize < kMinimumWide) return {};
  size_t wideSize = dm->dmSize, extra = dm->dmDriverExtra;
  size_t ansiSize = wideSize - kWidening;
  std::vector<BYTE> ansi(ansiSize + extra, 0);
  const BYTE* w = reinterpret_cast<const BYTE*>(dm);
  auto* a = reinterpret_cast<DEVMODEA*>(ansi.data());
  const size_t formA = offsetof(DEVMODEA, dmFormName), formW = offsetof(DEVMODEW, dmFormName);
  PutAnsiName(a->dmDeviceName, dm->dmDeviceName);
  std::memcpy(ansi.data() + kNameChars, w + kNameChars * 2, formA - kNameChars);
  PutAnsiName(a->dmFormName, dm->dmFormName);
  std::memcpy(ansi.data() + formA + kNameChars, w + formW + kNameChars * 2, wideSize - formW - kNameChars * 2);
  a->dmSize = static_cast<WORD>(ansiSize);
  std::memcpy(ansi.data() + ansiSize, w + wideSize, extra);
  return ansi;
}

bool WidenDevmodeArgument(const DEVMODEA* dm, std::vector<BYTE>* out, bool spoolerRecord) {
  out->clear();
  if (!dm) return true;
  if (!spoolerRecord || dm->dmSize + kWidening >= kMinimumWide) *out = DevmodeToWide(dm);
  if (!out->empty()) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

}  // namespace winplat
