// rvsheet: writes every page of a printer's document (or device) property sheet as a PNG.
//
//   rvsheet [--printer NAME] [--device] [--out FOLDER] [--orientation 1|2] [--paper ID] [--copies N]
#include <winplat/text/text.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "sheet_pictures.h"

namespace {

const char kUsage[] =
    "usage: rvsheet [--printer NAME] [--device] [--out FOLDER] [--orientation 1|2] [--paper ID] [--copies N]\n"
    "               [--custom-paper NAME=WIDTHxLENGTH]...\n"
    "  Opens the printer's document sheet (or with --device its printer sheet) on the machine that\n"
    "  RV_MACHINE names and writes each page as FOLDER/document-N-TITLE.png (default folder: .).\n"
    "  Each --custom-paper (sizes in 0.1 mm) is saved through the Paper page's custom paper dialog,\n"
    "  which is written as document-2-paper-custom.png, the Paper page then as document-2-paper-after.png.\n";

// Decimal 0 to 32767, so the value fits the short fields of the device mode. A value of 0 is
// accepted and means "leave unchanged", because DocumentSheet applies only non-zero orientation,
// paper and copies.
bool Number(const char* text, int* out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < 0 || v > 32767) return false;
  *out = static_cast<int>(v);
  return true;
}

// NAME=WIDTHxLENGTH
bool CustomPaper(const char* text, rvsheet::SheetRequest::CustomPaper* out) {
  std::string arg = text;
  // Both searches use the last occurrence, and the 'x' must come after the '=': "Card=1000x1500"
  // gives name "Card", width 1000 and length 1500, and "a=b=1x2" gives the name "a=b".
  size_t eq = arg.rfind('='), x = arg.rfind('x');
  if (eq == std::string::npos || eq == 0 || x == std::string::npos || x < eq) return false;
  out->name = winplat::FromUtf8(arg.substr(0, eq));
  return Number(arg.substr(eq + 1, x - eq - 1).c_str(), &out->width) && Number(arg.substr(x + 1).c_str(), &out->length);
}

}  // namespace

int main(int argc, char** argv) {
  rvsheet::SheetRequest request;
  request.printer = u"RV4400";
  request.folder = ".";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option that needs a value but comes last fails through the final else, like an unknown
    // argument.
    bool hasValue = i + 1 < argc;
    bool ok = true;
    if (arg == "--device") request.device = true;
    else if (arg == "--printer" && hasValue) request.printer = winplat::FromUtf8(argv[++i]);
    else if (arg == "--out" && hasValue) request.folder = argv[++i];
    else if (arg == "--orientation" && hasValue) ok = Number(argv[++i], &request.orientation);
    else if (arg == "--paper" && hasValue) ok = Number(argv[++i], &request.paper);
    else if (arg == "--copies" && hasValue) ok = Number(argv[++i], &request.copies);
    else if (arg == "--custom-paper" && hasValue) {
      // The entry is added before it is parsed; a bad value ends the program at once, so the
      // partly filled entry is never used.
      request.customPapers.emplace_back();
      ok = CustomPaper(argv[++i], &request.customPapers.back());
    }
    else ok = false;
    if (!ok) {
      std::fprintf(stderr, "rvsheet: bad argument \"%s\"\n%s", arg.c_str(), kUsage);
      // Bad arguments exit with 2, and a sheet that fails exits with 1.
      return 2;
    }
  }
  std::vector<std::filesystem::path> written;
  std::string error;
  bool ok = rvsheet::PictureSheet(request, &written, &error);
  // Files that were already written are listed even when the run fails partway.
  for (const auto& p : written) std::printf("%s\n", p.string().c_str());
  if (!ok) {
    std::fprintf(stderr, "rvsheet: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
