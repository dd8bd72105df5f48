#include "package_layout.h"

#include <win/windows.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include <fstream>

namespace rvinstall {

const std::vector<PackageFile>& PackageFiles() {
  static const std::vector<PackageFile> files = [] {
    std::vector<PackageFile> list = {
        {"", "RV44uis.exe", nullptr}, {"", "infnt.dll", nullptr}, {"", "inf9x.dll", nullptr},
        {"", "judge.dll", nullptr},
    };
    const std::pair<const char*, const char*> win98[] = {
        {"RV449ui.dll", "the 95/98 driver's interface library"}, {"RV449rc.dll", "the 95/98 driver's resources"},
        {"RV449dr.drv", "the 95/98 driver"}, {"RV44916.dll", "the 95/98 driver's 16-bit part"},
        {"RV44932.dll", "the 95/98 driver's 32-bit part"}, {"RV449lm.dll", "the 95/98 language monitor"},
        {"LDRV4400.bin", "the printer's firmware file"}, {"RV449ui.hlp", "the 95/98 help file"},
        {"RV44XWM.dat", "the default watermarks"}, {"USBMON.DLL", "the USB port monitor"},
        {"USBPRINT.SYS", "the USB printing driver"}, {"RV449if.inf", "the 95/98 INF file"},
        {"RV44USB.inf", "the USB INF file"}, {"RV44XSM.exe", nullptr},
    };
    for (auto& [name, what] : win98) list.push_back({"Driver\\98", name, what});
    for (const char* folder : {"Driver\\2K", "Driver\\Vista"}) {
      bool vista = folder[7] == 'V';
      const std::pair<const char*, const char*> nt[] = {
          {"RV442dr.dll", nullptr},
          {"RV442ui.dll", nullptr},
          {"RV442rc.dll", nullptr},
          {"RV442pi.dll", nullptr},
          {vista ? "RV442ui.chm" : "RV442ui.Hlp", "the help file"},
          {"RV442.dat", "the driver's data file"},
          {"RV442lm.dll", "the language monitor"},
          {"RV44XWM.dat", "the default watermarks"},
          {"LDRV4400.bin", "the printer's firmware file"},
          {"RV442if.inf", "the INF file"},
          {"RV44XSM.exe", nullptr},
      };
      for (auto& [name, what] : nt) list.push_back({folder, name, what});
    }
    return list;
  }();
  return files;
}

bool LayOutPackage(const std::filesystem::path& packageDir, const std::u16string& winFolder, std::string* error) {
  auto root = winplat::ResolveWinPath(winFolder);
  if (!root) {
    *error = "not a path of this machine: " + winplat::ToUtf8(winFolder);
    return false;
  }
  std::error_code ec;
  for (auto& file : PackageFiles()) {
    std::filesystem::path dir = root->host;
    std::string sub = file.folder;
    for (size_t start = 0; start < sub.size();) {
      size_t end = sub.find('\\', start);
      if (end == std::string::npos) end = sub.size();
      dir /= sub.substr(start, end - start);
      start = end + 1;
    }
    std::filesystem::create_directories(dir, ec);
    auto target = dir / file.name;
    auto built = packageDir / file.name;
    if (!file.standIn && std::filesystem::exists(built)) {
      std::filesystem::copy_file(built, target, std::filesystem::copy_options::overwrite_existing, ec);
    } else {
      std::ofstream out(target, std::ios::binary | std::ios::trunc);
      if (std::string(file.name).ends_with(".inf"))
        out << "; Stand-in for " << (file.standIn ? file.standIn : file.name) << "\r\n[Version]\r\nSignature=\"$Windows NT$\"\r\n"
            << "Class=Printer\r\n";
      else
        out << "Stand-in for " << (file.standIn ? file.standIn : "a deliverable not built yet") << ".\r\n";
      if (!out.flush()) ec = std::make_error_code(std::errc::io_error);
    }
    if (ec) {
      *error = "cannot write " + target.string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace rvinstall
