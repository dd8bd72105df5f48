// Where each Windows version keeps the user's special folders, the "Shell Folders" and
// "User Shell Folders" values that record them, and their creation with a fresh machine.
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/machine/registry_store.h>
#include <winplat/shell/shell_folders.h>
#include <winplat/text/text.h>

#include <vector>

namespace winplat::shell {
namespace {

namespace reg = winplat::registry;

// Both keys sit under the same Explorer path in HKCU and HKLM; this one holds plain paths and is
// read only when the "User Shell Folders" value is missing or empty.
constexpr std::u16string_view kShellFolders = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr std::u16string_view kUserShellFolders =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// One value per profile layout; every default path below is derived from which one the running
// machine has.
enum class Layout { Win9x, NT4, DocumentsAndSettings, Users };

// Any non-NT machine is Win9x whatever its version number; on NT, 4 or lower gives NT4, exactly 5
// gives Documents and Settings, and 6 or more gives Users, so NT 5.1 lands in Documents and
// Settings.
Layout CurrentLayout() {
  const auto& m = Machine();
  if (!m.IsNT()) return Layout::Win9x;
  if (m.majorVersion <= 4) return Layout::NT4;
  if (m.majorVersion == 5) return Layout::DocumentsAndSettings;
  return Layout::Users;
}

// Base folders from which DefaultPath builds the rest; an empty member means the version has no
// such folder, and DefaultPath passes that emptiness on.
struct Roots {
  std::u16string profile;   // the user's profile; empty on 95/98/Me
  std::u16string allUsers;  // the profile of all users; empty when the version has none
  std::u16string appData;
  std::u16string startMenu;
  std::u16string commonStartMenu;
  std::u16string commonDesktop;
  std::u16string commonAppData;
};

// The Users layout sets every member and returns early; the other layouts set only what differs
// and take the rest from the defaults after the switch. NT4 with Windows in C:\WINNT and user
// Admin gives profile C:\WINNT\Profiles\Admin and appData C:\WINNT\Profiles\Admin\Application
// Data.
Roots CurrentRoots() {
  const auto& m = Machine();
  const std::u16string& w = m.windowsDir;
  Roots r;
  switch (CurrentLayout()) {
    case Layout::Win9x:
      r.appData = w + u"\\Application Data";
      r.startMenu = w + u"\\Start Menu";
      // 95 keeps allUsers empty, so it ends with no common folders at all.
      if (m.minorVersion > 0) r.allUsers = w + u"\\All Users";  // 98 and Me
      break;
    case Layout::NT4:
      r.profile = w + u"\\Profiles\\" + m.userName;
      r.allUsers = w + u"\\Profiles\\All Users";
      break;
    case Layout::DocumentsAndSettings:
      r.profile = u"C:\\Documents and Settings\\" + m.userName;
      r.allUsers = u"C:\\Documents and Settings\\All Users";
      break;
    case Layout::Users:
      r.profile = u"C:\\Users\\" + m.userName;
      r.appData = r.profile + u"\\AppData\\Roaming";
      r.startMenu = r.appData + u"\\Microsoft\\Windows\\Start Menu";
      r.commonAppData = u"C:\\ProgramData";
      r.commonStartMenu = r.commonAppData + u"\\Microsoft\\Windows\\Start Menu";
      r.commonDesktop = u"C:\\Users\\Public\\Desktop";
      // allUsers stays empty here and every derived member is already set, so the defaults below
      // are skipped.
      return r;
  }
  // Takes effect only on NT4 and Documents and Settings; Win9x already set appData and startMenu
  // from the Windows folder, so its empty profile is never used as a base.
  if (r.appData.empty()) r.appData = r.profile + u"\\Application Data";
  if (r.startMenu.empty()) r.startMenu = r.profile + u"\\Start Menu";
  // Common folders exist only where an all-users profile does; otherwise they stay empty and
  // CreateProfile skips them.
  if (!r.allUsers.empty()) {
    r.commonStartMenu = r.allUsers + u"\\Start Menu";
    r.commonDesktop = r.allUsers + u"\\Desktop";
    r.commonAppData = r.allUsers + u"\\Application Data";
  }
  return r;
}

// The default path of a folder on this version; empty when the version lacks it.
std::u16string DefaultPath(int csidl) {
  const auto& m = Machine();
  const std::u16string& w = m.windowsDir;
  Roots r = CurrentRoots();
  Layout layout = CurrentLayout();
  // Per-user folders beside the Start menu: in the profile, or in the Windows folder on 9x.
  std::u16string home = layout == Layout::Win9x ? w : r.profile;
  // On the Users layout Recent, SendTo, the network and printer shortcuts and Templates live under
  // roaming AppData, e.g. C:\Users\Admin\AppData\Roaming\Microsoft\Windows\Recent; elsewhere they
  // sit in home.
  std::u16string roamingShell = layout == Layout::Users ? r.appData + u"\\Microsoft\\Windows" : home;
  // Keeps a missing common base empty instead of producing a bare suffix such as \Programs, so 95
  // reports no common programs folder.
  auto common = [&](const std::u16string& base, std::u16string_view rest) {
    return base.empty() ? std::u16string() : base + std::u16string(rest);
  };
  switch (csidl) {
    case CSIDL_DESKTOP:
    // Both desktop ids share one folder; on 9x it is in the Windows folder, e.g.
    // C:\WINDOWS\Desktop.
    case CSIDL_DESKTOPDIRECTORY: return home + u"\\Desktop";
    case CSIDL_PROGRAMS: return r.startMenu + u"\\Programs";
    case CSIDL_STARTMENU: return r.startMenu;
    // 9x spells the folder StartUp, the NT versions Startup.
    case CSIDL_STARTUP: return r.startMenu + (layout == Layout::Win9x ? u"\\Programs\\StartUp" : u"\\Programs\\Startup");
    case CSIDL_PERSONAL:
      switch (layout) {
        case Layout::Win9x: return u"C:\\My Documents";
        case Layout::NT4: return r.profile + u"\\Personal";
        case Layout::DocumentsAndSettings: return r.profile + u"\\My Documents";
        case Layout::Users: return r.profile + u"\\Documents";
      }
      return {};
    case CSIDL_FAVORITES: return home + u"\\Favorites";
    case CSIDL_RECENT: return roamingShell + u"\\Recent";
    case CSIDL_SENDTO: return roamingShell + u"\\SendTo";
    case CSIDL_NETHOOD: return layout == Layout::Users ? roamingShell + u"\\Network Shortcuts" : home + u"\\NetHood";
    case CSIDL_PRINTHOOD: return layout == Layout::Users ? roamingShell + u"\\Printer Shortcuts" : home + u"\\PrintHood";
    case CSIDL_TEMPLATES: return layout == Layout::Win9x ? w + u"\\ShellNew" : roamingShell + u"\\Templates";
    case CSIDL_FONTS: return w + u"\\Fonts";
    case CSIDL_APPDATA: return r.appData;
    // Only the Documents and Settings and Users layouts have this folder; 9x and NT4 get empty, so
    // it is neither created nor recorded there.
    case CSIDL_LOCAL_APPDATA:
      if (layout == Layout::DocumentsAndSettings) return r.profile + u"\\Local Settings\\Application Data";
      if (layout == Layout::Users) return r.profile + u"\\AppData\\Local";
      return {};
    case CSIDL_COMMON_PROGRAMS: return common(r.commonStartMenu, u"\\Programs");
    case CSIDL_COMMON_STARTMENU: return r.commonStartMenu;
    case CSIDL_COMMON_STARTUP:
      return common(r.commonStartMenu, layout == Layout::Win9x ? u"\\Programs\\StartUp" : u"\\Programs\\Startup");
    case CSIDL_COMMON_DESKTOPDIRECTORY: return r.commonDesktop;
    case CSIDL_COMMON_APPDATA: return r.commonAppData;
    case CSIDL_WINDOWS: return w;
    case CSIDL_SYSTEM: return m.systemDir;
    case CSIDL_PROGRAM_FILES: return u"C:\\Program Files";
    case CSIDL_PROGRAM_FILES_COMMON: return u"C:\\Program Files\\Common Files";
    case CSIDL_PROFILE: return r.profile;
    // Every other id, the virtual folders included, has no default and so no path from
    // SpecialFolderPath.
    default: return {};
  }
}

// Links a folder id to the registry value that records it; machineWide picks HKLM over HKCU for
// both keys.
struct Recorded {
  int csidl;
  bool machineWide;     // HKLM rather than HKCU
  const char16_t* name;  // the value name under Shell Folders
};

// Scanned linearly by RecordedFor; the Windows, system, program files and profile folders have no
// row, so they are never read from or written to the registry.
const Recorded kRecorded[] = {
    {CSIDL_DESKTOPDIRECTORY, false, u"Desktop"},
    {CSIDL_PROGRAMS, false, u"Programs"},
    {CSIDL_STARTMENU, false, u"Start Menu"},
    {CSIDL_STARTUP, false, u"Startup"},
    {CSIDL_PERSONAL, false, u"Personal"},
    {CSIDL_FAVORITES, false, u"Favorites"},
    {CSIDL_RECENT, false, u"Recent"},
    {CSIDL_SENDTO, false, u"SendTo"},
    {CSIDL_NETHOOD, false, u"NetHood"},
    {CSIDL_PRINTHOOD, false, u"PrintHood"},
    {CSIDL_TEMPLATES, false, u"Templates"},
    {CSIDL_FONTS, false, u"Fonts"},
    {CSIDL_APPDATA, false, u"AppData"},
    {CSIDL_LOCAL_APPDATA, false, u"Local AppData"},
    {CSIDL_COMMON_PROGRAMS, true, u"Common Programs"},
    {CSIDL_COMMON_STARTMENU, true, u"Common Start Menu"},
    {CSIDL_COMMON_STARTUP, true, u"Common Startup"},
    {CSIDL_COMMON_DESKTOPDIRECTORY, true, u"Common Desktop"},
    {CSIDL_COMMON_APPDATA, true, u"Common AppData"},
};

// CSIDL_DESKTOP shares the Desktop value with CSIDL_DESKTOPDIRECTORY; null for ids with no row.
const Recorded* RecordedFor(int csidl) {
  if (csidl == CSIDL_DESKTOP) csidl = CSIDL_DESKTOPDIRECTORY;
  for (const auto& row : kRecorded)
    if (row.csidl == csidl) return &row;
  return nullptr;
}

// Matches only at a path-component boundary: C:\Users\Admin matches itself and
// C:\Users\Admin\Desktop but not C:\Users\Admin2. An empty prefix never matches, so an empty root
// cannot claim every path.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return !prefix.empty() && text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix) &&
         (text.size() == prefix.size() || text[prefix.size()] == u'\\');
}

// The variables that "User Shell Folders" values are written with, longest prefix first.
std::vector<std::pair<std::u16string, std::u16string>> Variables() {
  const auto& m = Machine();
  Roots r = CurrentRoots();
  std::vector<std::pair<std::u16string, std::u16string>> vars;
  // Order matters because Unexpand takes the first match: on NT4 the profile lies inside the
  // Windows folder, so %USERPROFILE% must come before %SystemRoot% or
  // C:\WINNT\Profiles\Admin\Recent would become %SystemRoot%\Profiles\Admin\Recent.
  if (!r.profile.empty()) vars.emplace_back(u"%USERPROFILE%", r.profile);
  switch (CurrentLayout()) {
    case Layout::DocumentsAndSettings: vars.emplace_back(u"%ALLUSERSPROFILE%", r.allUsers); break;
    case Layout::Users:
      vars.emplace_back(u"%ProgramData%", r.commonAppData);
      vars.emplace_back(u"%PUBLIC%", u"C:\\Users\\Public");
      break;
    default: break;
  }
  // Last, so any more specific root wins; on 9x and NT4 the all-users folders can only be written
  // relative to this or in full.
  vars.emplace_back(u"%SystemRoot%", m.windowsDir);
  return vars;
}

// Rewrites the first matching root as its variable, e.g. C:\Users\Admin\Documents becomes
// %USERPROFILE%\Documents; a path under no root is returned as it is.
std::u16string Unexpand(const std::u16string& path) {
  for (const auto& [name, value] : Variables())
    if (StartsWithNoCase(path, value)) return name + path.substr(value.size());
  return path;
}

// The variable is matched case-insensitively at the start only, with no boundary check, so
// %SystemRoot%\Fonts becomes C:\WINDOWS\Fonts; text with no leading variable is returned
// unchanged.
std::u16string Expand(const std::u16string& text) {
  for (const auto& [name, value] : Variables())
    if (text.size() >= name.size() && EqualsNoCase(std::u16string_view(text).substr(0, name.size()), name))
      return value + text.substr(name.size());
  return text;
}

// User Shell Folders wins over Shell Folders, and only its value is expanded; a missing,
// non-string or empty value falls through, and nullopt means neither key holds one.
std::optional<std::u16string> RecordedPath(const Recorded& row) {
  reg::Hive hive = row.machineWide ? reg::Hive::LocalMachine : reg::Hive::CurrentUser;
  reg::ValueData value;
  if (reg::GetValue(hive, kUserShellFolders, row.name, &value) == ERROR_SUCCESS) {
    if (auto text = reg::AsString(value); text && !text->empty()) return Expand(*text);
  }
  if (reg::GetValue(hive, kShellFolders, row.name, &value) == ERROR_SUCCESS) {
    if (auto text = reg::AsString(value); text && !text->empty()) return *text;
  }
  return std::nullopt;
}

// ResolveWinPath maps the Windows path to a host folder; an existing folder is not an error for
// create_directories, so repeating the call succeeds.
bool CreateFolder(const std::u16string& path, std::string* error) {
  auto resolved = ResolveWinPath(path);
  std::error_code ec;
  if (resolved) std::filesystem::create_directories(resolved->host, ec);
  if (!resolved || ec) {
    if (error) *error = "cannot create the folder " + ToUtf8(path);
    return false;
  }
  return true;
}

// The folders a fresh profile gets, in creation order; each has a row in kRecorded, so each folder
// created is also recorded.
const int kFolders[] = {
    CSIDL_DESKTOPDIRECTORY, CSIDL_PROGRAMS,      CSIDL_STARTMENU,       CSIDL_STARTUP,
    CSIDL_PERSONAL,         CSIDL_FAVORITES,     CSIDL_RECENT,          CSIDL_SENDTO,
    CSIDL_NETHOOD,          CSIDL_PRINTHOOD,     CSIDL_TEMPLATES,       CSIDL_FONTS,
    CSIDL_APPDATA,          CSIDL_LOCAL_APPDATA, CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_STARTMENU,
    CSIDL_COMMON_STARTUP,   CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_APPDATA,
};

// A fresh machine's profile: the folders, and the values Windows keeps for them. 95/98/Me
// keep no "User Shell Folders".
bool CreateProfile(std::string* error) {
  std::vector<std::pair<std::u16string, reg::ValueData>> user, userExpand, machine, machineExpand;
  const bool nt = Machine().IsNT();
  for (int csidl : kFolders) {
    std::u16string path = DefaultPath(csidl);
    // A folder the version lacks gets neither a folder nor a registry value.
    if (path.empty()) continue;
    // A failing folder aborts before any registry write, leaving the registry as it was.
    if (!CreateFolder(path, error)) return false;
    const Recorded* row = RecordedFor(csidl);
    if (!row) continue;
    (row->machineWide ? machine : user).emplace_back(row->name, reg::StringValue(path));
    // NT also records the unexpanded form under User Shell Folders as type 2 (REG_EXPAND_SZ), so
    // readers substitute the variables back.
    if (nt) (row->machineWide ? machineExpand : userExpand).emplace_back(row->name, reg::StringValue(Unexpand(path), 2));
  }
  // The writes are chained: each runs only while every earlier one succeeded, and the machine
  // lists are skipped when empty, as on 95.
  LONG rc = reg::SetValues(reg::Hive::CurrentUser, kShellFolders, user);
  if (rc == ERROR_SUCCESS && !machine.empty()) rc = reg::SetValues(reg::Hive::LocalMachine, kShellFolders, machine);
  if (rc == ERROR_SUCCESS && nt) rc = reg::SetValues(reg::Hive::CurrentUser, kUserShellFolders, userExpand);
  if (rc == ERROR_SUCCESS && nt && !machineExpand.empty())
    rc = reg::SetValues(reg::Hive::LocalMachine, kUserShellFolders, machineExpand);
  // Same literal DefaultPath gives for CSIDL_PROGRAM_FILES, so the registry and the folder table
  // agree.
  if (rc == ERROR_SUCCESS)
    rc = reg::SetValues(reg::Hive::LocalMachine, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                        {{u"ProgramFilesDir", reg::StringValue(u"C:\\Program Files")}});
  if (rc != ERROR_SUCCESS) {
    if (error) *error = "cannot write the shell folders to the registry (error " + std::to_string(rc) + ")";
    return false;
  }
  return true;
}

const bool g_createStep = [] {
  OnMachineCreate(CreateProfile);
  return true;
}();

}  // namespace

// True for folders with no file-system path; DefaultPath returns empty for each of them too.
bool IsVirtualFolder(int csidl) {
  switch (csidl) {
    case CSIDL_INTERNET:
    case CSIDL_CONTROLS:
    case CSIDL_PRINTERS:
    case CSIDL_BITBUCKET:
    case CSIDL_DRIVES:
    case CSIDL_NETWORK: return true;
    default: return false;
  }
}

// The version's default decides whether the folder exists at all; a recorded value then replaces
// it, e.g. a Personal value of %USERPROFILE%\Docs on XP gives C:\Documents and
// Settings\Admin\Docs. Folders without a row always get the default.
std::optional<std::u16string> SpecialFolderPath(int csidl) {
  std::u16string path = DefaultPath(csidl);
  if (path.empty()) return std::nullopt;
  if (const Recorded* row = RecordedFor(csidl)) {
    if (auto recorded = RecordedPath(*row)) return recorded;
  }
  return path;
}

}  // namespace winplat::shell
