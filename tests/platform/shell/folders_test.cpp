#include "../../support/machine_fixture.h"

#include <win/windows.h>
#include <winplat/machine/paths.h>
#include <winplat/machine/registry_store.h>
#include <winplat/shell/shell_folders.h>
#include <winplat/text/text.h>

#include <string>

namespace {

namespace reg = winplat::registry;

class ShellFolders : public rvtest::MachineTest {
 protected:
  static std::string Path(int csidl) {
    char path[MAX_PATH] = "unchanged";
    if (!SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE)) return "(none)";
    return path;
  }
  static bool Exists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
  }
};

struct FolderCase {
  const char* os;
  int csidl;
  const char* path;
};

const FolderCase kFolders[] = {
    {"95", CSIDL_PROGRAMS, "C:\\WINDOWS\\Start Menu\\Programs"},
    {"95", CSIDL_COMMON_PROGRAMS, "(none)"},
    {"98", CSIDL_PROGRAMS, "C:\\WINDOWS\\Start Menu\\Programs"},
    {"98", CSIDL_COMMON_PROGRAMS, "C:\\WINDOWS\\All Users\\Start Menu\\Programs"},
    {"98", CSIDL_DESKTOPDIRECTORY, "C:\\WINDOWS\\Desktop"},
    {"98", CSIDL_STARTUP, "C:\\WINDOWS\\Start Menu\\Programs\\StartUp"},
    {"98", CSIDL_APPDATA, "C:\\WINDOWS\\Application Data"},
    {"98", CSIDL_SYSTEM, "C:\\WINDOWS\\SYSTEM"},
    {"98", CSIDL_PROGRAM_FILES, "C:\\Program Files"},
    {"nt4", CSIDL_PROGRAMS, "C:\\WINNT\\Profiles\\Administrator\\Start Menu\\Programs"},
    {"nt4", CSIDL_COMMON_PROGRAMS, "C:\\WINNT\\Profiles\\All Users\\Start Menu\\Programs"},
    {"nt4", CSIDL_WINDOWS, "C:\\WINNT"},
    {"2000", CSIDL_STARTUP, "C:\\Documents and Settings\\Administrator\\Start Menu\\Programs\\Startup"},
    {"xp", CSIDL_PROGRAMS, "C:\\Documents and Settings\\Administrator\\Start Menu\\Programs"},
    {"xp", CSIDL_COMMON_PROGRAMS, "C:\\Documents and Settings\\All Users\\Start Menu\\Programs"},
    {"xp", CSIDL_DESKTOPDIRECTORY, "C:\\Documents and Settings\\Administrator\\Desktop"},
    {"xp", CSIDL_APPDATA, "C:\\Documents and Settings\\Administrator\\Application Data"},
    {"xp", CSIDL_SYSTEM, "C:\\WINDOWS\\system32"},
    {"vista", CSIDL_PROGRAMS, "C:\\Users\\Administrator\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
    {"vista", CSIDL_COMMON_PROGRAMS, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
    {"vista", CSIDL_APPDATA, "C:\\Users\\Administrator\\AppData\\Roaming"},
    {"vista", CSIDL_SYSTEM, "C:\\Windows\\System32"},
    {"vista", CSIDL_NETWORK, "(none)"},
};

TEST_F(ShellFolders, EachVersionKeepsItsFoldersWhereItsShellDoesAndTheyExist) {
  std::string os;
  for (const auto& c : kFolders) {
    if (c.os != os) Recreate(os = c.os);
    SCOPED_TRACE(std::string(c.os) + " folder " + std::to_string(c.csidl));
    EXPECT_EQ(Path(c.csidl), c.path);
    if (std::string(c.path) != "(none)") {
      EXPECT_TRUE(Exists(c.path));
    }
  }
}

TEST_F(ShellFolders, TheShellFoldersValuesNameTheProgramsFolderForTheInstaller) {
  for (const char* os : {"98", "nt4", "xp", "vista"}) {
    Recreate(os);
    SCOPED_TRACE(os);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                            KEY_QUERY_VALUE, &key),
              ERROR_SUCCESS);
    char value[512];
    DWORD size = sizeof value, type = 0;
    ASSERT_EQ(RegQueryValueExA(key, "Programs", nullptr, &type, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::string(value), Path(CSIDL_PROGRAMS));
  }
}

TEST_F(ShellFolders, AUserShellFoldersValueMovesTheFolder) {
  ASSERT_EQ(reg::SetValue(reg::Hive::CurrentUser,
                          u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", u"AppData",
                          reg::StringValue(u"%USERPROFILE%\\Roaming", 2)),
            ERROR_SUCCESS);
  EXPECT_EQ(Path(CSIDL_APPDATA), "C:\\Documents and Settings\\Administrator\\Roaming");
  // SHGetFolderPath tells a folder that does not exist yet, and creates it when asked.
  char path[MAX_PATH];
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, path), S_FALSE);
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
  EXPECT_TRUE(Exists(path));
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_NETWORK, nullptr, 0, path), E_INVALIDARG);
}

TEST_F(ShellFolders, ItemListsGiveThePathOfFileSystemFoldersOnly) {
  LPITEMIDLIST pidl = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, &pidl), S_OK);
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListA(pidl, path));
  EXPECT_EQ(std::string(path), Path(CSIDL_PROGRAMS));
  ILFree(pidl);

  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_NETWORK, &pidl), S_OK);
  EXPECT_FALSE(SHGetPathFromIDListA(pidl, path));
  EXPECT_EQ(path[0], '\0');
  LPMALLOC malloc = nullptr;
  ASSERT_EQ(SHGetMalloc(&malloc), S_OK);
  EXPECT_EQ(malloc->DidAlloc(pidl), 1);
  malloc->Free(pidl);
  malloc->Release();

  // The desktop is the empty list, and stands for the desktop folder.
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &pidl), S_OK);
  EXPECT_EQ(pidl->mkid.cb, 0);
  ASSERT_TRUE(SHGetPathFromIDListA(pidl, path));
  EXPECT_EQ(std::string(path), Path(CSIDL_DESKTOPDIRECTORY));
  CoTaskMemFree(pidl);

  // A list made elsewhere is not read as ours.
  BYTE foreign[] = {6, 0, 'x', 'y', 'z', 'w', 0, 0};
  EXPECT_FALSE(SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(foreign), path));
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, 0x7f, &pidl), E_INVALIDARG);
  EXPECT_EQ(pidl, nullptr);
}

}  // namespace
