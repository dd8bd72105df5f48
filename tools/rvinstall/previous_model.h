// Lays out a machine as the previous model's (RV4000) installer left it: its files, its
// language monitor, driver and printer "Hadrel RV4000" on LPT1:, and its Start-menu links.
// Windows 95/98/Me get that model's 95/98 installation, the NT versions the other.
#pragma once

#include <string>
#include <vector>

namespace rvinstall {

inline constexpr char kPreviousModelName[] = "Hadrel RV4000";

// False with a message on failure.
bool InstallPreviousModel(std::string* error);

// The Windows paths of the files the previous model's installer copied on this machine.
std::vector<std::string> PreviousModelFiles();

}  // namespace rvinstall
