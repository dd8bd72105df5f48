// The simulated machine: its folder on the host and what machine.ini says Windows reports.
#pragma once

#include <win/base.h>

#include <filesystem>
#include <functional>
#include <string>

namespace winplat {

#define RV_VER_PLATFORM_WIN32_WINDOWS 1
#define RV_VER_PLATFORM_WIN32_NT 2

struct MachineConfig {
  std::filesystem::path root;  // host folder holding machine.ini, C/, registry/, run/, ports/
  std::string os;              // 95, 98, me, nt4, 2000, xp, vista
  DWORD majorVersion = 5;
  DWORD minorVersion = 1;
  DWORD buildNumber = 2600;
  DWORD platformId = RV_VER_PLATFORM_WIN32_NT;
  std::u16string csdVersion;
  WORD servicePackMajor = 0;
  std::u16string windowsDir;  // C:\WINDOWS
  std::u16string systemDir;   // C:\WINDOWS\system32, or C:\WINDOWS\SYSTEM on 95/98/Me
  std::u16string computerName;
  std::u16string userName;
  bool isAdmin = true;
  DWORD countryCode = 86;
  UINT ansiCodePage = 936;
  UINT oemCodePage = 936;
  LCID locale = 2052;
  uint64_t physicalMemory = 512ull << 20;
  int screenWidth = 1024;
  int screenHeight = 768;

  bool IsNT() const { return platformId == RV_VER_PLATFORM_WIN32_NT; }
  std::filesystem::path RunDir() const { return root / "run"; }      // machine-wide side tables
  std::filesystem::path RegistryDir() const { return root / "registry"; }
  std::filesystem::path PortsDir() const { return root / "ports"; }
};

// The machine named by RV_MACHINE (default ./machine), loaded at first use. A missing or
// unreadable machine.ini leaves the defaults of an XP machine in place.
const MachineConfig& Machine();

// Forgets the loaded machine and every area's cached state (tests switch machines).
void ReloadMachine();
// Areas that cache machine state register a reset here; run by ReloadMachine.
void OnMachineReload(std::function<void()> reset);

// Areas that fill a fresh machine (registry entries, profile folders, services) register a
// step here. CreateMachineFolder runs the steps with the new machine made current, then
// makes the caller's machine current again; a step that fails fails the creation.
void OnMachineCreate(std::function<bool(std::string* error)> step);

// The defaults of a fresh machine of the given version; false for an unknown name.
bool DefaultMachineConfig(const std::string& os, MachineConfig* config);
// Lays out a fresh machine folder: machine.ini, drive C with the Windows folders, and the
// empty side-table folders. Refuses a folder that already holds a machine.
bool CreateMachineFolder(const std::filesystem::path& root, const std::string& os, std::string* error);
bool WriteMachineIni(const MachineConfig& config, std::string* error);

}  // namespace winplat
