// Lays out the installer's package folder on a machine as the CD holds it: the package's own
// deliverables from the build, and stand-ins for the files the package carries from outside
// this system (language monitors, the 95/98 driver, INF and help files, USB files).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace rvinstall {

struct PackageFile {
  const char* folder;  // below the package folder: "", "Driver\98", "Driver\2K", "Driver\Vista"
  const char* name;
  const char* standIn;  // what the stand-in stands for; null: a deliverable of this system
};
// Every file of the package folder.
const std::vector<PackageFile>& PackageFiles();

// Fills the machine folder `winFolder` (created when missing) from the build's package
// folder; a deliverable not built yet becomes a stand-in too. False with a message on failure.
bool LayOutPackage(const std::filesystem::path& packageDir, const std::u16string& winFolder, std::string* error);

}  // namespace rvinstall
