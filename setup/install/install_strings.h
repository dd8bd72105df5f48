// The installer's texts by their string ids.
#pragma once

#include <string>

namespace install {

enum StringId {
  kNotExist = 26,
  kStatusMonitorLink = 32,
  kUninstallLink = 33,
  kSecondInstance = 39,
  kHelpLink = 40,
  kCopyFailed = 60,
  kBadPrinterName = 61,
  kLinkFailed = 64,
  kInfFailed = 65,
};

std::string LoadText(int id);

}  // namespace install
