// What the property-sheet host's sources share: page objects behind HPROPSHEETPAGE and the
// templates pages are made from.
#pragma once

#include <win/prsht.h>
#include <winplat/machine/handles.h>
#include <winplat/user/user_dialog.h>

#include <optional>
#include <string>
#include <vector>

namespace winplat::user::sheets {

// A page as CreatePropertySheetPage made it: the caller's record copied whole (bytes past the
// standard record included, which the callbacks and the page's WM_INITDIALOG see), and the
// strings it named.
struct PageObject : HandleObject {
  HandleKind Kind() const override { return HandleKind::Other; }
  std::vector<BYTE> record;
  bool unicode = true;
  std::u16string templateName;  // when the template is named by a string
  std::u16string title;          // PSP_USETITLE's text, else empty
  HWND window = nullptr;
  bool refused = false;  // its callback or its template refused creation
  PROPSHEETPAGEW* Record() { return reinterpret_cast<PROPSHEETPAGEW*>(record.data()); }
};

std::shared_ptr<PageObject> FindPage(HPROPSHEETPAGE page);

// The page's template as a layout, or none when it cannot be found or read.
std::optional<DialogLayout> PageLayout(PageObject& page);
// A layout written back as a DLGTEMPLATEEX.
std::vector<BYTE> WriteDialogTemplate(const DialogLayout& layout);
// The page's size in pixels, measured in its template's own font.
SIZE PagePixels(const DialogLayout& layout);
// Calls the page's callback, when it asked for one.
UINT PageCallback(PageObject& page, HWND hwnd, UINT message);

}  // namespace winplat::user::sheets
