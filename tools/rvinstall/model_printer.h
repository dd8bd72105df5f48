// Registers the RV4400 driver with its files and a printer on a port, as the installer will.
#pragma once

#include <win/base.h>

#include <filesystem>
#include <string>

namespace rvinstall {

inline constexpr char16_t kModelName[] = u"Hadrel RV4400";

// Copies the package's driver files from packageDir (those that exist; files of other
// makers, such as the language monitor, become empty stand-ins) into the machine's driver
// folder, registers the driver and adds the printer. False with a message on failure, and
// for a packageDir that is not a folder.
bool InstallModelPrinter(const std::filesystem::path& packageDir, const std::u16string& printerName,
                         const std::u16string& portName, std::string* error);

// A driver whose files lie in its folder already (leaf names; dependents separated and ended
// by zeros), registered at level 3 with a printer of it on the port, as a setup does.
struct DriverRegistration {
  std::u16string name, environment, folder;
  DWORD version = 3;
  std::u16string driver, data, config, help, dependents, monitor;
};
bool RegisterDriverAndPrinter(const DriverRegistration& driver, const std::u16string& printerName,
                              const std::u16string& portName, std::string* error);

}  // namespace rvinstall
