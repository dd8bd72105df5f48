// Opens a printer's document or device property sheet, shows each page in turn, renders the
// sheet and writes it as <folder>/<document|device>-<n>-<page title>.png, then cancels.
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
};

// The files written, in page order; false with a message when the sheet did not open.
bool PictureSheet(const SheetRequest& request, std::vector<std::filesystem::path>* written, std::string* error);

}  // namespace rvsheet
