// The "A" forms of the printer DC calls: names through the machine's ANSI code page, device
// modes widened by the conversion the spooler uses.
#include <win/windows.h>
#include <winplat/text/codepage.h>
#include <winplat/text/devmode_text.h>

#include <vector>

using namespace winplat;

namespace {

// Serves both CreateDCA and CreateICA: the wide creator is passed in, so DC and
// information-context creation share one conversion path.
template <class Create>
HDC CreateA(Create create, LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* dm) {
  std::vector<BYTE> wide;
  // If the device mode cannot be widened, the call returns a null DC before any name is converted.
  if (!WidenDevmodeArgument(dm, &wide)) return nullptr;
  std::u16string d = AnsiToWide(driver), name = AnsiToWide(device), p = AnsiToWide(port);
  // A null driver or port is passed on as null, not as an empty wide string. The device name is
  // always passed in converted form.
  return create(driver ? d.c_str() : nullptr, name.c_str(), port ? p.c_str() : nullptr, WidenedOrNull(wide));
}

}  // namespace

HDC WINAPI CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* dm) {
  return CreateA(CreateDCW, driver, device, port, dm);
}

HDC WINAPI CreateICA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* dm) {
  return CreateA(CreateICW, driver, device, port, dm);
}

HDC WINAPI ResetDCA(HDC hdc, const DEVMODEA* dm) {
  std::vector<BYTE> wide;
  // A device mode that cannot be widened fails the reset with a null result, and the wide call is
  // never made.
  if (!WidenDevmodeArgument(dm, &wide)) return nullptr;
  return ResetDCW(hdc, WidenedOrNull(wide));
}

int WINAPI StartDocA(HDC hdc, const DOCINFOA* doc) {
  if (!doc) return StartDocW(hdc, nullptr);
  std::u16string name = AnsiToWide(doc->lpszDocName), output = AnsiToWide(doc->lpszOutput),
                 datatype = AnsiToWide(doc->lpszDatatype);
  // The wide block points into the three local strings, so it is valid only until StartDocW
  // returns. Each null ANSI field stays null.
  DOCINFOW w{sizeof(DOCINFOW), doc->lpszDocName ? name.c_str() : nullptr, doc->lpszOutput ? output.c_str() : nullptr,
             doc->lpszDatatype ? datatype.c_str() : nullptr, doc->fwType};
  return StartDocW(hdc, &w);
}
