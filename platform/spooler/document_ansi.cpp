// The "A" forms of the calls answered by the printer interface library, and of
// StartDocPrinter: device modes and names converted through the machine's ANSI code page.
#include <winplat/text/codepage.h>
#include <winplat/text/devmode_text.h>
#include <winplat/text/text.h>

#include <algorithm>
#include <cstring>

#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

// The wide record is this much longer than the ANSI one (two 32-character names).
constexpr LONG kWidening = 64;

// Copies a wide device mode the library wrote out to the ANSI caller's buffer.
bool NarrowOutput(const std::vector<BYTE>& wide, DEVMODEA* out) {
  auto ansi = DevmodeToAnsi(reinterpret_cast<const DEVMODEW*>(wide.data()));
  if (ansi.empty()) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  std::memcpy(out, ansi.data(), ansi.size());
  return true;
}

// Characters of each entry of the capabilities that answer with text.
size_t TextEntryChars(WORD capability) {
  switch (capability) {
    case DC_PAPERNAMES:
    case DC_FILEDEPENDENCIES:
    case DC_MEDIAREADY:
    case DC_MEDIATYPENAMES:
      return 64;
    case DC_BINNAMES:
      return 24;
    case DC_PERSONALITY:
      return 32;
    default:
      return 0;
  }
}

}  // namespace
}  // namespace winplat::spooler

using namespace winplat;
using namespace winplat::spooler;

LONG WINAPI DocumentPropertiesA(HWND hWnd, HANDLE hPrinter, LPSTR pDeviceName, PDEVMODEA pDevModeOutput,
                                PDEVMODEA pDevModeInput, DWORD fMode) {
  WideArgs args;
  LPWSTR name = args(pDeviceName);
  std::vector<BYTE> input;
  if ((fMode & DM_IN_BUFFER) && !WidenDevmodeArgument(pDevModeInput, &input, true)) return -1;
  auto* wideInput = const_cast<PDEVMODEW>(WidenedOrNull(input));
  // The caller sized its buffer for the ANSI record, which is shorter than the wide one.
  LONG size = DocumentPropertiesW(hWnd, hPrinter, name, nullptr, nullptr, 0);
  if (size <= 0) return size;
  if (fMode == 0) return size - kWidening;
  if (!pDevModeOutput || !(fMode & DM_OUT_BUFFER))
    return DocumentPropertiesW(hWnd, hPrinter, name, nullptr, wideInput, fMode);
  std::vector<BYTE> output(static_cast<size_t>(size));
  LONG result = DocumentPropertiesW(hWnd, hPrinter, name, reinterpret_cast<PDEVMODEW>(output.data()), wideInput, fMode);
  if (result < 0) return result;
  return NarrowOutput(output, pDevModeOutput) ? result : -1;
}

LONG WINAPI AdvancedDocumentPropertiesA(HWND hWnd, HANDLE hPrinter, LPSTR pDeviceName, PDEVMODEA pDevModeOutput,
                                        PDEVMODEA pDevModeInput) {
  WideArgs args;
  LPWSTR name = args(pDeviceName);
  std::vector<BYTE> input;
  if (!WidenDevmodeArgument(pDevModeInput, &input, true)) return 0;
  auto* wideInput = const_cast<PDEVMODEW>(WidenedOrNull(input));
  if (!pDevModeOutput) {
    LONG size = AdvancedDocumentPropertiesW(hWnd, hPrinter, name, nullptr, wideInput);
    return size > kWidening ? size - kWidening : size;
  }
  LONG size = DocumentPropertiesW(hWnd, hPrinter, name, nullptr, nullptr, 0);
  if (size <= 0) return 0;
  std::vector<BYTE> output(static_cast<size_t>(size));
  LONG result = AdvancedDocumentPropertiesW(hWnd, hPrinter, name, reinterpret_cast<PDEVMODEW>(output.data()), wideInput);
  if (result <= 0) return result;
  return NarrowOutput(output, pDevModeOutput) ? result : 0;
}

int WINAPI DeviceCapabilitiesA(LPCSTR pDevice, LPCSTR pPort, WORD fwCapability, LPSTR pOutput, const DEVMODEA* pDevMode) {
  WideArgs args;
  LPWSTR device = args(pDevice), port = args(pPort);
  std::vector<BYTE> devmode;
  if (!WidenDevmodeArgument(pDevMode, &devmode, true)) return -1;
  const DEVMODEW* dm = WidenedOrNull(devmode);
  const size_t chars = TextEntryChars(fwCapability);
  if (!chars) {
    int result = DeviceCapabilitiesW(device, port, fwCapability, reinterpret_cast<LPWSTR>(pOutput), dm);
    // The size an ANSI caller asks for is that of the ANSI record.
    return fwCapability == DC_SIZE && result > kWidening ? result - kWidening : result;
  }
  int count = DeviceCapabilitiesW(device, port, fwCapability, nullptr, dm);
  if (count < 0 || !pOutput) return count;
  // Room for one entry even at a count of 0: an empty list may still be written, as one empty
  // name, and is then written to the caller the same way.
  std::vector<WCHAR> wide(static_cast<size_t>(std::max(count, 1)) * chars + 1, 0);
  constexpr WCHAR kUnwritten = 0xFFFF;
  if (count == 0) wide[0] = kUnwritten;
  int written = DeviceCapabilitiesW(device, port, fwCapability, wide.data(), dm);
  if (written < 0) return written;
  if (written == 0) {
    if (wide[0] == 0) pOutput[0] = 0;
    return 0;
  }
  written = std::min(written, count);
  for (size_t i = 0; i < static_cast<size_t>(written); ++i) {
    const WCHAR* entry = wide.data() + i * chars;
    const size_t length = static_cast<size_t>(std::find(entry, entry + chars, u'\0') - entry);
    winplat::CopyAnsiField(pOutput + i * chars, chars, std::u16string_view(entry, length));
  }
  return written;
}

DWORD WINAPI StartDocPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  if (Level != 1 && Level != 2) return StartDocPrinterW(hPrinter, Level, pDocInfo);
  if (!pDocInfo) return StartDocPrinterW(hPrinter, Level, nullptr);
  WideArgs args;
  auto* a = reinterpret_cast<const DOC_INFO_2A*>(pDocInfo);
  DOC_INFO_2W w = {args(a->pDocName), args(a->pOutputFile), args(a->pDatatype), 0, 0};
  if (Level == 2) {
    w.dwMode = a->dwMode;
    w.JobId = a->JobId;
  }
  return StartDocPrinterW(hPrinter, Level, reinterpret_cast<LPBYTE>(&w));
}
