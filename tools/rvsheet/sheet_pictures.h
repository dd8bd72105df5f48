// Opens a printer's document or device property sheet, shows each page in turn, renders the
// sheet and writes it as <folder>/<document|device>-<n>-<page title>.png, then cancels.
// With custom papers, the custom paper dialog follows as document-2-paper-custom.png and the
// Paper page with the last of them chosen as document-2-paper-after.png.
#pragma once

#include <win/windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace rvsheet {

struct SheetRequest {
  std::u16string printer;
  bool device = false;
  std::filesystem::path folder;
  // Document sheets: device-mode fields laid over the printer's own device mode first.
  int orientation = 0;
  int paper = 0;
  int copies = 0;
  // Custom papers saved in turn through the Paper page's custom paper dialog (sizes in
  // 0.1 mm); with any, the dialog is pictured before it closes, and the Paper page after.
  struct CustomPaper {
    std::u16string name;
    int width = 0;
    int length = 0;
  };
  std::vector<CustomPaper> customPapers;
};

// The files written, in page order; false with a message when the sheet did not open.
bool PictureSheet(const SheetRequest& request, std::vector<std::filesystem::path>* written, std::string* error);

}  // namespace rvsheet
