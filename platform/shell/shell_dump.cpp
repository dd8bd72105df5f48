// The shell's sections of `rvmachine dump`: links with their fields, services, the pending
// shutdown request and the network tables.
#include "link_format.h"
#include "network_table.h"

#include <winplat/machine/dump.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/shell/shell_services.h>
#include <winplat/shell/shell_session.h>
#include <winplat/text/text.h>

#include <algorithm>

namespace winplat::shell {
namespace {

void DumpLinks(std::ostream& out) {
  const auto& root = Machine().root;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (auto& drive : std::filesystem::directory_iterator(root, ec)) {
    auto name = drive.path().filename().string();
    if (!drive.is_directory() || name.size() != 1 || !std::isalpha(static_cast<unsigned char>(name[0]))) continue;
    for (auto it = std::filesystem::recursive_directory_iterator(drive.path(), ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      auto ext = it->path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
      if (ext == ".lnk" && it->is_regular_file(ec)) files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  for (auto& file : files) {
    std::u16string win = WinPathForHost(file);
    std::string bytes;
    out << ToUtf8(win);
    if (!ReadWholeFile(win, &bytes)) {
      out << " (unreadable)\n";
      continue;
    }
    auto link = ParseLink(bytes);
    if (!link) {
      out << " (not a link)\n";
      continue;
    }
    out << "\n  path " << ToUtf8(link->path) << "\n";
    if (!link->arguments.empty()) out << "  arguments " << ToUtf8(link->arguments) << "\n";
    if (!link->workingDirectory.empty()) out << "  directory " << ToUtf8(link->workingDirectory) << "\n";
    if (!link->description.empty()) out << "  description " << ToUtf8(link->description) << "\n";
    if (!link->iconLocation.empty()) out << "  icon " << ToUtf8(link->iconLocation) << "," << link->iconIndex << "\n";
  }
}

const char* StartName(DWORD start) {
  switch (start) {
    case SERVICE_BOOT_START: return "boot";
    case SERVICE_SYSTEM_START: return "system";
    case SERVICE_AUTO_START: return "auto";
    case SERVICE_DEMAND_START: return "demand";
    case SERVICE_DISABLED: return "disabled";
    default: return "unknown";
  }
}

void DumpServices(std::ostream& out) {
  for (auto& s : services::ListServices())
    out << ToUtf8(s.name) << " start " << StartName(s.startType) << " "
        << (s.state == SERVICE_RUNNING ? "running" : "stopped") << "\n";
}

void DumpSession(std::ostream& out) {
  if (auto request = session::PendingShutdown())
    out << "shutdown requested flags 0x" << std::hex << request->flags << std::dec << " by " << request->caller << "\n";
  auto t = network::Read();
  for (auto& c : t.connections)
    out << "connection " << ToUtf8(c.remoteName) << (c.localName.empty() ? "" : " as " + ToUtf8(c.localName))
        << (c.remembered ? " remembered" : "") << "\n";
  for (auto& s : t.shares)
    out << "share " << ToUtf8(s.netName) << " type " << s.type << " flags " << s.flags << " path " << ToUtf8(s.path)
        << "\n";
}

const bool g_registered = [] {
  RegisterDumpSection(40, "links", DumpLinks);
  RegisterDumpSection(45, "services", DumpServices);
  RegisterDumpSection(50, "session", DumpSession);
  return true;
}();

}  // namespace
}  // namespace winplat::shell
