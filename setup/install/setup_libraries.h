// The setup libraries' calls, each bound for the one call: loaded by full path from the
// installer's folder, so that no other folder's library of the name is taken. FALSE with
// ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND when the library or its export is missing.
#pragma once

#include <win/windows.h>

#include <string>

namespace install {

// infnt's result is not looked at beyond its being called, as the setup expects.
BOOL CallCopyInf(const std::string& folder, const char* infName);
BOOL CallSetDefault(const std::string& printerName);
// The port's name, as the monitor made it, into portName (at least 64 bytes).
BOOL CallInstallPort(const std::string& name, int type, char* portName);
BOOL CallSharePrinter(const std::string& printerName, const std::string& shareName);

}  // namespace install
