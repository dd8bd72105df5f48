// The system as setup programs meet it per version: shutting down needs the privilege on NT,
// a user who is no administrator cannot write the system's folders there, a delayed move is
// recorded where NT keeps it (95/98/Me do not have it), and a link is written through
// IShellLinkW as through IShellLinkA.
#include "machine_fixture.h"

#include <win/windows.h>
#include <winplat/machine/machine.h>
#include <winplat/files/pending_file_ops.h>
#include <winplat/text/text.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Runs each test once per emulated version. The parameter is the version name, handed to the
// machine fixture through Os, and Nt asks the resulting machine whether it is an NT version.
class SystemRules : public rvtest::MachineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string Os() const override { return GetParam(); }
  bool Nt() const { return winplat::Machine().IsNT(); }
  // Changes only the administrator flag: the current machine settings are written back with
  // isAdmin replaced and then reloaded, so Machine() and the file rules that follow see the new
  // user.
  void SetAdmin(bool admin) {
    auto config = winplat::Machine();
    config.isAdmin = admin;
    std::string error;
    ASSERT_TRUE(winplat::WriteMachineIni(config, &error));
    winplat::ReloadMachine();
  }
  std::string Windows() const { return winplat::ToUtf8(winplat::Machine().windowsDir); }
  std::string System() const { return winplat::ToUtf8(winplat::Machine().systemDir); }
  // Creates or truncates an empty file at a Windows path and closes it at once, failing with the
  // path and last error if it cannot.
  void Put(const std::string& path) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << path << " " << GetLastError();
    CloseHandle(f);
  }
  // Turns on SeShutdownPrivilege in this process's token, which NT requires before ExitWindowsEx
  // may reboot.
  void EnableShutdownPrivilege() {
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    ASSERT_TRUE(LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid));
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr));
    CloseHandle(token);
  }
};

TEST_P(SystemRules, ShuttingDownNeedsTheShutdownPrivilegeOnNt) {
  // Logging off needs none.
  EXPECT_TRUE(ExitWindowsEx(EWX_LOGOFF, 0)) << GetLastError();
  // Cleared first so the error read after the reboot attempt comes from that call alone.
  SetLastError(0);
  BOOL ok = ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0);
  // On NT the forced reboot is refused with ERROR_PRIVILEGE_NOT_HELD until the privilege is
  // enabled; on 98 the same call succeeds without it.
  if (Nt()) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
    EnableShutdownPrivilege();
    EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0)) << GetLastError();
  } else {
    EXPECT_TRUE(ok) << GetLastError();
  }
}

TEST_P(SystemRules, OnlyAdministratorsWriteTheSystemFoldersOfNt) {
  // The files and folder the cases touch are made while the user is still an administrator, since
  // on NT these writes would be refused after SetAdmin(false).
  Put(System() + "\\present.dll");
  Put(System() + "\\other.dll");
  ASSERT_TRUE(CreateDirectoryA("C:\\Program Files\\Present", nullptr));
  SetAdmin(false);
  // ERROR_ACCESS_DENIED on NT and 0 elsewhere; a case whose error is 0 is expected to succeed, so
  // on 98 every case must succeed.
  const DWORD denied = Nt() ? ERROR_ACCESS_DENIED : 0;
  struct Case {
    const char* what;
    std::function<BOOL()> call;
    DWORD error;
  };
  // Copied once so the lambdas, which capture by reference, build their paths from these locals.
  const std::string system = System(), windows = Windows();
  const Case cases[] = {
      {"read a system file",
       [&] {
         HANDLE f = CreateFileA((system + "\\present.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                nullptr);
         // Each opened handle is closed before returning; a handle left open on present.dll would
         // make the later write opens fail for sharing rather than for access.
         if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
         return f != INVALID_HANDLE_VALUE;
       },
       0},
      {"create in the system folder",
       [&] {
         HANDLE f = CreateFileA((system + "\\new.dll").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
         if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
         return f != INVALID_HANDLE_VALUE;
       },
       denied},
      {"open a system file for writing",
       [&] {
         HANDLE f = CreateFileA((system + "\\present.dll").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
         return f != INVALID_HANDLE_VALUE;
       },
       denied},
      {"copy into Program Files", [&] { return CopyFileA((system + "\\present.dll").c_str(), "C:\\Program Files\\x.dll", FALSE); },
       denied},
      {"make a folder in Program Files", [&] { return CreateDirectoryA("C:\\Program Files\\Hadrel", nullptr); }, denied},
      {"delete a system file", [&] { return DeleteFileA((system + "\\present.dll").c_str()); }, denied},
      {"remove a Program Files folder", [&] { return RemoveDirectoryA("C:\\Program Files\\Present"); }, denied},
      {"mark a system file read-only",
       [&] { return SetFileAttributesA((system + "\\other.dll").c_str(), FILE_ATTRIBUTE_READONLY); }, denied},
      {"write in the Windows Temp folder",
       [&] {
         // The Temp folder and the drive root stay writable for a user who is no administrator, on
         // NT as well.
         HANDLE f = CreateFileA((windows + "\\Temp\\mine.tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
         if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
         return f != INVALID_HANDLE_VALUE;
       },
       0},
      {"write at the drive's root",
       [&] {
         HANDLE f = CreateFileA("C:\\mine.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
         if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
         return f != INVALID_HANDLE_VALUE;
       },
       0},
  };
  for (auto& c : cases) {
    // Reset for each case so a failing call must set the expected error itself rather than inherit
    // one from an earlier case.
    SetLastError(0);
    BOOL ok = c.call();
    if (c.error) {
      EXPECT_FALSE(ok) << c.what;
      EXPECT_EQ(GetLastError(), c.error) << c.what;
    } else {
      EXPECT_TRUE(ok) << c.what << " " << GetLastError();
    }
  }
}

// The registry value as a program reads it: pairs of "\??\" paths, "!" marking a replacing
// move and an empty target a deletion.
std::u16string PendingOperations() {
  // Reads the value into a fixed 512-character buffer. A missing key, a missing value or a value
  // too large for the buffer yields a marker text that no real value can equal.
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return u"(no key)";
  WCHAR buffer[512] = {};
  DWORD type = 0, size = sizeof buffer;
  LONG rc = RegQueryValueExW(key, u"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return u"(no value)";
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  // size is in bytes, so halving it gives the characters, terminators included. Each NUL then
  // becomes '|', which makes the separators and the list's closing empty string visible in a
  // comparison.
  std::u16string text(buffer, size / sizeof(WCHAR));
  for (auto& c : text)
    if (c == 0) c = u'|';
  return text;
}

TEST_P(SystemRules, ADelayedMoveIsRecordedWhereNtKeepsIt) {
  Put("C:\\old.dll");
  Put("C:\\stale.dll");
  // Tried before the version check so its failure can be read on 98, where MoveFileExA reports
  // ERROR_CALL_NOT_IMPLEMENTED for both delayed operations.
  BOOL replace = MoveFileExA("C:\\old.dll", "C:\\new.dll", MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING);
  if (!Nt()) {
    EXPECT_FALSE(replace);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
    EXPECT_FALSE(MoveFileExA("C:\\stale.dll", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
    return;
  }
  ASSERT_TRUE(replace) << GetLastError();
  ASSERT_TRUE(MoveFileExA("C:\\stale.dll", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  // Two pairs: a source and a '!'-prefixed target for the replacing move, then a source and an
  // empty target for the deletion. The three trailing bars are stale.dll's terminator, the empty
  // target and the list's closing NUL.
  EXPECT_EQ(PendingOperations(), u"\\??\\C:\\old.dll|!\\??\\C:\\new.dll|\\??\\C:\\stale.dll|||");
  // Applying the list performs both operations and returns 2; afterwards new.dll exists, stale.dll
  // is gone and the value has been removed.
  EXPECT_EQ(winplat::ApplyPendingFileOperations(), 2);
  EXPECT_NE(GetFileAttributesA("C:\\new.dll"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA("C:\\stale.dll"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(PendingOperations(), u"(no value)");
}

TEST_P(SystemRules, ALinkWrittenThroughIShellLinkWReadsBackThroughBoth) {
  // COM is initialized on this thread before CoCreateInstance and balanced by CoUninitialize at
  // the end.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  IShellLinkW* wide = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                             reinterpret_cast<void**>(&wide)),
            S_OK);
  // A character outside the ANSI code page survives the wide path.
  const std::u16string target = u"C:\\Program Files\\Hadrel\\RV44XSM.exe";
  EXPECT_EQ(wide->SetPath(target.c_str()), S_OK);
  EXPECT_EQ(wide->SetDescription(u"Status \u0E01"), S_OK);
  EXPECT_EQ(wide->SetArguments(u"/s"), S_OK);
  IPersistFile* file = nullptr;
  ASSERT_EQ(wide->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
  // Saved through IPersistFile; both interfaces are released so the second object reads only what
  // reached the file.
  EXPECT_EQ(file->Save(u"C:\\status.lnk", TRUE), S_OK);
  file->Release();
  wide->Release();

  IShellLinkA* ansi = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                             reinterpret_cast<void**>(&ansi)),
            S_OK);
  ASSERT_EQ(ansi->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
  // A fresh object created for IShellLinkA loads the same file; its ANSI GetPath returns the
  // target because the path holds only ASCII characters.
  ASSERT_EQ(file->Load(u"C:\\status.lnk", 0), S_OK);
  char path[MAX_PATH];
  EXPECT_EQ(ansi->GetPath(path, MAX_PATH, nullptr, 0), S_OK);
  EXPECT_STREQ(path, "C:\\Program Files\\Hadrel\\RV44XSM.exe");
  // The description is read through IShellLinkW on the object created for IShellLinkA, so it comes
  // back with every character intact.
  ASSERT_EQ(ansi->QueryInterface(IID_IShellLinkW, reinterpret_cast<void**>(&wide)), S_OK);
  WCHAR text[64];
  EXPECT_EQ(wide->GetDescription(text, 64), S_OK);
  EXPECT_EQ(std::u16string(text), u"Status \u0E01");
  // With room for 4 characters the text is cut to 3 plus the terminator, and the call still
  // reports S_OK.
  EXPECT_EQ(wide->GetDescription(text, 4), S_OK);  // cut to the buffer
  EXPECT_EQ(std::u16string(text), u"Sta");
  wide->Release();
  file->Release();
  ansi->Release();
  CoUninitialize();
}

// Names the instances os98, osnt4 and osxp; os98 takes each test's non-NT branch.
INSTANTIATE_TEST_SUITE_P(Versions, SystemRules, ::testing::Values("98", "nt4", "xp"),
                         [](const auto& info) { return std::string("os") + info.param; });

}  // namespace
