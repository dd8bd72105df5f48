// The folders the installer reads from and writes to.
#pragma once

#include <optional>
#include <string>

namespace install {

// Whether a printer name may become a printer and a folder: what the spooler accepts (no
// "\", "," or "!") and what a folder name may be (no ":*?\"<>|/", control characters, "."
// or ".." and no trailing dot or blank), at most 32 characters of the ANSI code page.
bool ValidPrinterName(const std::string& name);
// The network-path page's check: a backslash first, at least three characters, and exactly
// one backslash from the third character on ("\\srv\lp" and "\srv\lp" pass; the printer's
// probe then decides).
bool ValidNetworkPath(const std::string& path);
// A path that may become a port: it names a server and a share, "\\server\share".
bool SharedPrinterPath(const std::string& path);

// The folder of the installer's own program, with its trailing backslash; a run without the
// program (headless) names the package folder instead.
std::optional<std::string> SourceFolder();
void SetSourceFolder(std::string folder);
// "<drive>\Program Files\Hadrel\<printer>": nullopt for a name that is no valid printer name.
std::optional<std::string> InstallFolder(const std::string& printerName);
std::string SystemFolder();
std::string DriverFolder();  // the printer-driver folder, as the spooler reports it

}  // namespace install
