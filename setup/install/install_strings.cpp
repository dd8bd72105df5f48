/*
 * The texts are built into the code rather than read from resources, and each is keyed by its
 * StringId value.
 */
#include "install_strings.h"

namespace install {

std::string LoadText(int id) {
  switch (id) {
    case kNotExist: return "Not exist.";
    case kStatusMonitorLink: return "Status Monitor";
    case kUninstallLink: return "Uninstall";
    case kSecondInstance: return "An instance of this setup already exists.\nCancel it before run the new instance.";
    case kHelpLink: return "Help documents";
    case kCopyFailed: return "A file could not be copied. The installation stops.";
    case kBadPrinterName: return "The printer name is not valid.";
    case kLinkFailed: return "A shortcut could not be created. The installation stops.";
    case kInfFailed: return "The driver's INF file could not be registered. The installation stops.";
    // An unknown id gives an empty string, so a message then holds only the parts its caller adds.
    default: return {};
  }
}

}  // namespace install
