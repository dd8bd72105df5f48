/*
 * Builds the process's picture of the emulated Windows machine from the folder named by
 * RV_MACHINE, or "machine" by default: preset values for a Windows version, then overrides from
 * that folder's machine.ini. Machine() loads the config lazily under g_lock. ReloadMachine
 * discards it and runs the callbacks registered with OnMachineReload so dependent state is
 * rebuilt. CreateMachineFolder lays out a new machine, writes its machine.ini, then runs the
 * OnMachineCreate steps with RV_MACHINE pointed at it.
 */
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

namespace winplat {
namespace {

// One preset per Windows version; DefaultMachineConfig matches name exactly, and systemSub is
// joined under windowsDir.
struct OsRow {
  const char* name;
  DWORD major, minor, build, platform;
  const char16_t* windowsDir;
  const char16_t* systemSub;
  const char16_t* csd;
};

const OsRow kOsTable[] = {
    {"95", 4, 0, 950, RV_VER_PLATFORM_WIN32_WINDOWS, u"C:\\WINDOWS", u"SYSTEM", u""},
    {"98", 4, 10, 1998, RV_VER_PLATFORM_WIN32_WINDOWS, u"C:\\WINDOWS", u"SYSTEM", u""},
    {"me", 4, 90, 3000, RV_VER_PLATFORM_WIN32_WINDOWS, u"C:\\WINDOWS", u"SYSTEM", u""},
    {"nt4", 4, 0, 1381, RV_VER_PLATFORM_WIN32_NT, u"C:\\WINNT", u"system32", u"Service Pack 6"},
    {"2000", 5, 0, 2195, RV_VER_PLATFORM_WIN32_NT, u"C:\\WINNT", u"system32", u"Service Pack 4"},
    {"xp", 5, 1, 2600, RV_VER_PLATFORM_WIN32_NT, u"C:\\WINDOWS", u"system32", u"Service Pack 2"},
    {"vista", 6, 0, 6000, RV_VER_PLATFORM_WIN32_NT, u"C:\\Windows", u"System32", u""},
};

std::mutex g_lock;
MachineConfig* g_machine = nullptr;
// Built on first use and never destroyed, so registrations made from static initializers
// elsewhere, such as the current-directory reset, find the list ready whatever the init order.
std::vector<std::function<void()>>& Resets() {
  static auto* resets = new std::vector<std::function<void()>>();
  return *resets;
}

std::vector<std::function<bool(std::string*)>>& CreateSteps() {
  static auto* steps = new std::vector<std::function<bool(std::string*)>>();
  return *steps;
}

// Runs the creation steps against the machine at `root`, then puts back the one RV_MACHINE
// named before.
bool RunCreateSteps(const std::filesystem::path& root, std::string* error) {
  // The steps are copied under g_lock and run without it, because ReloadMachine and Machine() take
  // that lock again.
  std::vector<std::function<bool(std::string*)>> steps;
  {
    std::lock_guard guard(g_lock);
    steps = CreateSteps();
  }
  if (steps.empty()) return true;
  const char* env = std::getenv("RV_MACHINE");
  std::optional<std::string> previous;
  if (env) previous = env;
  // Pointing RV_MACHINE at the new root and reloading makes Machine() inside each step describe
  // the machine being created; steps run in registration order and the first to return false stops
  // the rest, leaving its message in error.
  setenv("RV_MACHINE", root.c_str(), 1);
  ReloadMachine();
  bool ok = true;
  for (auto& step : steps) {
    if (!(ok = step(error))) break;
  }
  // The old value, or its absence, is restored and the config reloaded again whether or not the
  // steps succeeded.
  if (previous) setenv("RV_MACHINE", previous->c_str(), 1);
  else unsetenv("RV_MACHINE");
  ReloadMachine();
  return ok;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// machine.ini is read here with a parser of its own: the profile API sits on top of the
// machine, not beneath it.
std::map<std::string, std::string> ReadIni(const std::filesystem::path& file) {
  // Section headers and ';' lines are skipped, so every section lands in one map; keys are trimmed
  // and lowercased, values trimmed, and a later duplicate key replaces an earlier one. A missing
  // file gives an empty map.
  std::map<std::string, std::string> values;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '[') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    values[Lower(Trim(line.substr(0, eq)))] = Trim(line.substr(eq + 1));
  }
  return values;
}

MachineConfig* Load() {
  auto* config = new MachineConfig();
  const char* env = std::getenv("RV_MACHINE");
  // An empty RV_MACHINE counts as unset; if making the path absolute fails, the path is kept as
  // given.
  std::filesystem::path root = env && *env ? env : "machine";
  std::error_code ec;
  auto absolute = std::filesystem::absolute(root, ec);
  config->root = ec ? root : absolute.lexically_normal();
  // The xp preset comes first, so an ini with no os key, or with one DefaultMachineConfig does not
  // know, keeps these values.
  DefaultMachineConfig("xp", config);
  auto values = ReadIni(config->root / "machine.ini");
  auto get = [&](const char* key) -> const std::string* {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
  };
  auto num = [&](const char* key, auto* field) {
    // Base 0 accepts decimal, 0x hex or leading-zero octal, so Locale=0x409 stores 1033; text that
    // is not a number stores 0, and the value is cast to the field's own type.
    if (auto* v = get(key)) *field = static_cast<std::remove_pointer_t<decltype(field)>>(std::strtoull(v->c_str(), nullptr, 0));
  };
  // The os value is lowercased before matching and applied before every other key, so explicit
  // keys below override the preset.
  if (auto* v = get("os")) DefaultMachineConfig(Lower(*v), config);
  num("majorversion", &config->majorVersion);
  num("minorversion", &config->minorVersion);
  num("buildnumber", &config->buildNumber);
  num("platformid", &config->platformId);
  num("servicepackmajor", &config->servicePackMajor);
  if (auto* v = get("csdversion")) config->csdVersion = FromUtf8(*v);
  if (auto* v = get("windowsdirectory")) config->windowsDir = FromUtf8(*v);
  if (auto* v = get("systemdirectory")) config->systemDir = FromUtf8(*v);
  if (auto* v = get("computername")) config->computerName = FromUtf8(*v);
  if (auto* v = get("username")) config->userName = FromUtf8(*v);
  // Any nonzero decimal number turns admin on.
  if (auto* v = get("admin")) config->isAdmin = std::strtol(v->c_str(), nullptr, 10) != 0;
  num("countrycode", &config->countryCode);
  num("ansicodepage", &config->ansiCodePage);
  num("oemcodepage", &config->oemCodePage);
  num("locale", &config->locale);
  num("physicalmemory", &config->physicalMemory);
  num("screenwidth", &config->screenWidth);
  num("screenheight", &config->screenHeight);
  return config;
}

}  // namespace

// Returns false and leaves config untouched when os names no row. computerName and userName get
// defaults only while empty, so a second call keeps what the first one set.
bool DefaultMachineConfig(const std::string& os, MachineConfig* config) {
  for (const auto& row : kOsTable) {
    if (os != row.name) continue;
    config->os = row.name;
    config->majorVersion = row.major;
    config->minorVersion = row.minor;
    config->buildNumber = row.build;
    config->platformId = row.platform;
    config->csdVersion = row.csd;
    config->servicePackMajor = 0;
    // The service pack number is the last character of the CSD text: "Service Pack 6" gives 6, and
    // an empty CSD gives 0.
    if (!config->csdVersion.empty()) config->servicePackMajor = static_cast<WORD>(config->csdVersion.back() - u'0');
    config->windowsDir = row.windowsDir;
    config->systemDir = std::u16string(row.windowsDir) + u"\\" + row.systemSub;
    if (config->computerName.empty()) config->computerName = u"RVHOST";
    if (config->userName.empty()) config->userName = u"Administrator";
    return true;
  }
  return false;
}

// The returned reference is to the object ReloadMachine deletes, so it must not be held across a
// reload.
const MachineConfig& Machine() {
  std::lock_guard guard(g_lock);
  if (!g_machine) g_machine = Load();
  return *g_machine;
}

void OnMachineReload(std::function<void()> reset) {
  std::lock_guard guard(g_lock);
  Resets().push_back(std::move(reset));
}

void OnMachineCreate(std::function<bool(std::string*)> step) {
  std::lock_guard guard(g_lock);
  CreateSteps().push_back(std::move(step));
}

// The config is dropped first so a reset that calls Machine() loads the new machine; resets run
// after g_lock is released because Machine() takes it again.
void ReloadMachine() {
  std::vector<std::function<void()>> resets;
  {
    std::lock_guard guard(g_lock);
    delete g_machine;
    g_machine = nullptr;
    resets = Resets();
  }
  for (auto& reset : resets) reset();
}

bool WriteMachineIni(const MachineConfig& c, std::string* error) {
  std::ostringstream out;
  out << "[Machine]\n"
      << "OS=" << c.os << "\n"
      << "MajorVersion=" << c.majorVersion << "\n"
      << "MinorVersion=" << c.minorVersion << "\n"
      << "BuildNumber=" << c.buildNumber << "\n"
      << "PlatformId=" << c.platformId << "\n"
      << "CSDVersion=" << ToUtf8(c.csdVersion) << "\n"
      << "ServicePackMajor=" << c.servicePackMajor << "\n"
      << "WindowsDirectory=" << ToUtf8(c.windowsDir) << "\n"
      << "SystemDirectory=" << ToUtf8(c.systemDir) << "\n"
      << "ComputerName=" << ToUtf8(c.computerName) << "\n"
      << "UserName=" << ToUtf8(c.userName) << "\n"
      << "Admin=" << (c.isAdmin ? 1 : 0) << "\n"
      << "CountryCode=" << c.countryCode << "\n"
      << "AnsiCodePage=" << c.ansiCodePage << "\n"
      << "OemCodePage=" << c.oemCodePage << "\n"
      << "Locale=" << c.locale << "\n"
      << "PhysicalMemory=" << c.physicalMemory << "\n"
      << "ScreenWidth=" << c.screenWidth << "\n"
      << "ScreenHeight=" << c.screenHeight << "\n";
  // The text goes to machine.ini.tmp and is then renamed over machine.ini, so the file is either
  // the old one or the whole new one.
  auto file = c.root / "machine.ini";
  auto temp = c.root / "machine.ini.tmp";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f << out.str();
    if (!f) {
      if (error) *error = "cannot write " + temp.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    if (error) *error = "cannot write " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

bool CreateMachineFolder(const std::filesystem::path& root, const std::string& os, std::string* error) {
  MachineConfig config;
  // Checking os first means no folder is created for an unknown version.
  if (!DefaultMachineConfig(os, &config)) {
    if (error) *error = "unknown Windows version '" + os + "' (95, 98, me, nt4, 2000, xp, vista)";
    return false;
  }
  std::error_code ec;
  config.root = std::filesystem::absolute(root, ec).lexically_normal();
  // An existing machine.ini marks the folder as taken, and it is never overwritten here.
  if (std::filesystem::exists(config.root / "machine.ini")) {
    if (error) *error = config.root.string() + " already holds a machine";
    return false;
  }
  // The machine's own folders; the Windows folders come with the creation steps.
  std::vector<std::filesystem::path> folders = {config.RunDir(), config.RegistryDir(), config.PortsDir(),
                                                config.root / "C"};
  for (auto& folder : folders) {
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      if (error) *error = "cannot create " + folder.string() + ": " + ec.message();
      return false;
    }
  }
  // The creation steps run only if machine.ini was written.
  return WriteMachineIni(config, error) && RunCreateSteps(config.root, error);
}

}  // namespace winplat
