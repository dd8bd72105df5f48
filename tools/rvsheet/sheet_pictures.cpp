/*
 * Opens a printer and pictures its property sheet. A dialog callback is registered first; then
 * either the printer sheet or the document sheet is opened modally, the latter through
 * DocumentProperties with prompting and a device mode that may carry the requested orientation,
 * paper and copies. Inside the modal loop the callback selects each tab, renders the sheet and
 * writes a PNG named after the page, optionally drives the custom-paper dialog, and always presses
 * Cancel. Errors from the callback are kept apart and reported only when the sheet itself opened.
 */
#include "sheet_pictures.h"

#include <rvpng/png_writer.h>
#include <win/test_robot.h>
#include <winplat/text/text.h>

#include <cctype>

namespace rvsheet {
namespace {

// Reads up to 64 WCHARs of the tab's text and keeps only letters and digits, lower-cased, so
// "Paper & Quality" becomes "paperquality"; an empty result becomes "page".
std::string FileTitle(HWND tab, int index) {
  WCHAR text[64] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = 64;
  SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  std::string title;
  for (char c : winplat::ToUtf8(winplat::WideView(text)))
    if (std::isalnum(static_cast<unsigned char>(c))) title.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return title.empty() ? "page" : title;
}

// The path is added to *written only when rvpng::Write succeeds; otherwise the message names the
// path and the reason.
bool WriteImage(const winplat::user::testing::Image& image, const std::filesystem::path& path,
                std::vector<std::filesystem::path>* written, std::string* error) {
  rvpng::RgbImage png{static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height),
                      image.pixels.data(), static_cast<std::size_t>(image.width)};
  std::string why;
  if (!rvpng::Write(path.string(), png, &why)) {
    *error = "cannot write " + path.string() + ": " + why;
    return false;
  }
  written->push_back(path);
  return true;
}

bool WritePicture(const win::test::Robot& robot, const std::filesystem::path& path, std::vector<std::filesystem::path>* written,
                  std::string* error) {
  winplat::user::testing::Image image;
  if (!robot.Render(&image)) {
    *error = "the window could not be rendered";
    return false;
  }
  return WriteImage(image, path, written, error);
}

// The Paper page's Custom button with the papers saved in the dialog, which is pictured
// before it closes; then the page.
void PictureCustomPapers(win::test::Robot& sheet, const SheetRequest& request, std::vector<std::filesystem::path>* written,
                         std::string* error) {
  // The index of the Paper page and the control ids on it and in its custom-paper dialog. Index 1
  // is the second tab, which matches the "document-2" file names.
  const int paperPage = 1, customButton = 102, nameList = 260, saveButton = 261, widthEdit = 152, lengthEdit = 153;
  if (!sheet.SelectTab(paperPage)) {
    *error = "the Paper page could not be shown";
    return;
  }
  win::test::Robot page(sheet.SheetPage());
  // Registered before the button is pressed so that it handles the dialog the Custom button opens.
  // Each requested paper is entered as name, width and length and saved in turn; the dialog is
  // then pictured and closed with OK.
  page.OnNextDialog([&](win::test::Robot& dialog) {
    for (const auto& paper : request.customPapers) {
      SetDlgItemTextW(dialog.Window(), nameList, reinterpret_cast<LPCWSTR>(paper.name.c_str()));
      SetDlgItemInt(dialog.Window(), widthEdit, static_cast<UINT>(paper.width), FALSE);
      SetDlgItemInt(dialog.Window(), lengthEdit, static_cast<UINT>(paper.length), FALSE);
      dialog.Click(saveButton);
    }
    WritePicture(dialog, request.folder / "document-2-paper-custom.png", written, error);
    dialog.Click(IDOK);
  });
  if (!page.Click(customButton)) {
    *error = "the Custom button could not be pressed";
    return;
  }
  // A failure inside the dialog stops the run before the page is pictured.
  if (!error->empty()) return;
  // Pictures the whole sheet, not just the page, once the dialog has closed.
  WritePicture(sheet, request.folder / "document-2-paper-after.png", written, error);
}

// Runs inside the sheet's modal loop.
void PictureEachPage(win::test::Robot& robot, const SheetRequest& request, std::vector<std::filesystem::path>* written,
                     std::string* error) {
  HWND tab = GetDlgItem(robot.Window(), IDC_PSTABCONTROL);
  int count = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (!robot.SelectTab(i)) {
      *error = "page " + std::to_string(i + 1) + " could not be shown";
      break;
    }
    winplat::user::testing::Image image;
    if (!robot.Render(&image)) {
      *error = "the sheet could not be rendered";
      break;
    }
    auto path = request.folder / ((request.device ? "device-" : "document-") + std::to_string(i + 1) + "-" +
                                  FileTitle(tab, i) + ".png");
    if (!WriteImage(image, path, written, error)) break;
  }
  // The custom-paper step runs only when every page was written.
  if (error->empty() && !request.customPapers.empty()) PictureCustomPapers(robot, request, written, error);
  // Cancel is pressed even after an error, so the modal call that opened the sheet returns.
  robot.Click(IDCANCEL);
}

bool DocumentSheet(HANDLE printer, const SheetRequest& request, std::string* error) {
  LPWSTR name = const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(request.printer.c_str()));
  // With no buffers and no mode flags, DocumentPropertiesW returns the number of bytes the device
  // mode needs.
  LONG size = DocumentPropertiesW(nullptr, printer, name, nullptr, nullptr, 0);
  if (size <= 0) {
    *error = "the driver does not answer for its device mode (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  std::vector<BYTE> in(static_cast<size_t>(size)), out(static_cast<size_t>(size));
  auto* dm = reinterpret_cast<DEVMODEW*>(in.data());
  if (DocumentPropertiesW(nullptr, printer, name, dm, nullptr, DM_OUT_BUFFER) < 0) {
    *error = "no default device mode (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // A value of 0 means the option was not given; each value that is set also gets its dmFields
  // bit.
  if (request.orientation) dm->dmOrientation = static_cast<short>(request.orientation), dm->dmFields |= DM_ORIENTATION;
  if (request.paper) dm->dmPaperSize = static_cast<short>(request.paper), dm->dmFields |= DM_PAPERSIZE;
  if (request.copies) dm->dmCopies = static_cast<short>(request.copies), dm->dmFields |= DM_COPIES;
  // DM_IN_PROMPT shows the sheet modally, and the robot's callback runs while this call waits. The
  // result placed in out is not used afterwards. Cancel, which the callback always presses, is not
  // a negative result, so only a failure reaches the branch below.
  LONG r = DocumentPropertiesW(nullptr, printer, name, reinterpret_cast<DEVMODEW*>(out.data()), dm,
                               DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER);
  if (r < 0) {
    *error = "the document sheet did not open (result " + std::to_string(r) + ", error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  return true;
}

}  // namespace

bool PictureSheet(const SheetRequest& request, std::vector<std::filesystem::path>* written, std::string* error) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(request.printer.c_str())), &printer, nullptr)) {
    *error = "no printer \"" + winplat::ToUtf8(request.printer) + "\"";
    return false;
  }
  std::string scriptError;
  win::test::Robot robot;
  // The callback handles the next dialog, which is the sheet opened below, and keeps its errors in
  // scriptError.
  robot.OnNextDialog([&](win::test::Robot& sheet) { PictureEachPage(sheet, request, written, &scriptError); });
  bool opened = false;
  if (request.device) {
    opened = PrinterPropertiesW(nullptr, printer) != FALSE;
    if (!opened) *error = "the device sheet did not open (error " + std::to_string(GetLastError()) + ")";
  } else {
    opened = DocumentSheet(printer, request, error);
  }
  // The printer is closed only after the modal sheet has returned.
  ClosePrinter(printer);
  // An error from inside the sheet replaces an empty *error only when the sheet opened; otherwise
  // the opening failure is what gets reported.
  if (opened && !scriptError.empty()) *error = scriptError;
  return opened && scriptError.empty();
}

}  // namespace rvsheet
