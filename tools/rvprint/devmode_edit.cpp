/*
 * Builds the DEVMODEW block, public fields followed by dmDriverExtra private bytes, that the print
 * run hands to the printer driver. BuildDevMode starts from the document default that
 * DocumentProperties gives. When that fails it falls back to the printer's stored record, or else
 * to a bare public block naming the device. It then applies each setting and the watermark
 * completion, and copies raw private bytes into the driver area that starts at dmSize. Keep stores
 * exactly dmSize + dmDriverExtra bytes from its source.
 */
#include "rvprint.h"

#include <cstring>

namespace rvprint {
namespace {

// Rejects null, and any size that cannot be a DEVMODEW: too short to reach dmFormName, or more
// than 1024 bytes past the full structure.
bool Plausible(const DEVMODEW* dm) {
  return dm && dm->dmSize >= offsetof(DEVMODEW, dmFormName) && dm->dmSize <= sizeof(DEVMODEW) + 1024;
}

void Keep(const DEVMODEW* dm, std::vector<BYTE>* out) {
  const BYTE* at = reinterpret_cast<const BYTE*>(dm);
  out->assign(at, at + dm->dmSize + dm->dmDriverExtra);
}

// The default an application starts from: what DocumentProperties gives, as Windows programs
// ask for it.
bool FromDocumentProperties(HANDLE printer, const std::u16string& name, std::vector<BYTE>* out) {
  std::u16string device = name;
  LONG size = DocumentPropertiesW(nullptr, printer, device.data(), nullptr, nullptr, 0);
  // Called with no buffer, DocumentPropertiesW returns the size it needs; a failure, which is
  // negative, or a size too small for the public fields ends this route.
  if (size < static_cast<LONG>(offsetof(DEVMODEW, dmFormName))) return false;
  std::vector<BYTE> buffer(static_cast<size_t>(size));
  auto* dm = reinterpret_cast<DEVMODEW*>(buffer.data());
  if (DocumentPropertiesW(nullptr, printer, device.data(), dm, nullptr, DM_OUT_BUFFER) < 0 || !Plausible(dm) ||
      size_t(dm->dmSize) + dm->dmDriverExtra > buffer.size())
    return false;
  Keep(dm, out);
  return true;
}

// A driver without the entry: the printer's own record, else the public part alone, which
// every driver takes.
bool FromPrinter(HANDLE printer, const std::u16string& name, std::vector<BYTE>* out, std::string* error) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  if (!needed || !GetPrinterW(printer, 2, info.data(), needed, &needed)) {
    *error = "cannot read the printer: error " + std::to_string(GetLastError());
    return false;
  }
  const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode;
  if (Plausible(dm)) {
    Keep(dm, out);
    return true;
  }
  DEVMODEW plain{};
  plain.dmSpecVersion = DM_SPECVERSION;
  plain.dmSize = sizeof(DEVMODEW);
  // dmDeviceName holds 32 characters; keeping at most 31 leaves the zero that value-initialisation
  // put after them.
  std::u16string device = name.substr(0, 31);
  std::copy(device.begin(), device.end(), plain.dmDeviceName);
  Keep(&plain, out);
  return true;
}

}  // namespace

bool BuildDevMode(HANDLE printer, const std::u16string& name, const Options& o, std::vector<BYTE>* out,
                  std::string* error, bool* badSetting) {
  *badSetting = false;
  // *badSetting is set only for a refused setting, so the caller can give that its own exit
  // status; a printer that cannot be read leaves it false.
  if (!FromDocumentProperties(printer, name, out) && !FromPrinter(printer, name, out, error)) return false;
  for (const auto& s : o.settings) {
    if (!ApplySetting(name, s, out, error)) {
      *badSetting = true;
      return false;
    }
  }
  CompleteWatermark(o.settings, out);
  auto* d = reinterpret_cast<DEVMODEW*>(out->data());
  for (const auto& p : o.privateBytes) {
    // Written so nothing wraps: the offset is checked first, then the length against the room
    // left. With 100 private bytes, 8 bytes at offset 96 are refused, since 8 > 4.
    if (p.offset > d->dmDriverExtra || p.bytes.size() > d->dmDriverExtra - p.offset) {
      *error = "private bytes at " + std::to_string(p.offset) + " pass the driver's " +
               std::to_string(d->dmDriverExtra) + " private bytes";
      return false;
    }
    std::memcpy(out->data() + d->dmSize + p.offset, p.bytes.data(), p.bytes.size());
  }
  return true;
}

}  // namespace rvprint
