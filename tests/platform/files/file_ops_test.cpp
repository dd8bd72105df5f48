#include <winplat/files/file_in_use.h>
#include <winplat/machine/machine.h>
#include <winplat/files/pending_file_ops.h>

#include <cstdlib>

#include "files_fixture.h"

namespace filestest {
namespace {

class FileOpsTest : public FilesTest {};

TEST_F(FileOpsTest, DeleteFileRefusesWhatWindowsRefuses) {
  Put("C:\\ro.txt");
  SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_READONLY);
  Put("C:\\open.txt");
  HANDLE open = Open("C:\\open.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  Put("C:\\WINDOWS\\system32\\loaded.dll");
  winplat::MarkFileInUse(Host("C:\\WINDOWS\\system32\\loaded.dll"));
  struct Case {
    const char* path;
    DWORD error;
  } cases[] = {
      {"C:\\ro.txt", ERROR_ACCESS_DENIED},
      {"C:\\open.txt", ERROR_SHARING_VIOLATION},
      {"C:\\WINDOWS\\SYSTEM32\\LOADED.DLL", ERROR_ACCESS_DENIED},
      {"C:\\WINDOWS", ERROR_ACCESS_DENIED},
      {"C:\\none.txt", ERROR_FILE_NOT_FOUND},
      {"C:\\none\\x.txt", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(DeleteFileA(c.path)) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  EXPECT_TRUE(Exists("C:\\ro.txt"));
  CloseHandle(open);
  winplat::UnmarkFileInUse(Host("C:\\WINDOWS\\system32\\loaded.dll"));
  EXPECT_TRUE(DeleteFileA("C:\\open.txt"));
  EXPECT_TRUE(DeleteFileA("C:\\WINDOWS\\system32\\loaded.dll"));
  // The uninstaller's way: clear the attributes, delete again.
  ASSERT_TRUE(SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileA("C:\\ro.txt"));
  EXPECT_FALSE(Exists("C:\\ro.txt"));
}

TEST_F(FileOpsTest, DeletingAFileOpenWithSharedDeleteWaitsForItsLastHandle) {
  Put("C:\\sd.txt", "sd");
  HANDLE h = Open("C:\\sd.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(DeleteFileA("C:\\sd.txt"));
  EXPECT_TRUE(Exists("C:\\sd.txt"));
  char c = 0;
  DWORD n = 0;
  EXPECT_TRUE(ReadFile(h, &c, 1, &n, nullptr));
  EXPECT_EQ(c, 's');
  CloseHandle(h);
  EXPECT_FALSE(Exists("C:\\sd.txt"));
  // A new file of the name is a stranger to the old one's fate.
  Put("C:\\sd.txt", "new");
  h = Open("C:\\sd.txt", GENERIC_READ, 0);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

TEST_F(FileOpsTest, CopyFileHonoursFailIfExistsAndCarriesAttributes) {
  Put("C:\\src.txt", "source");
  SetFileAttributesA("C:\\src.txt", FILE_ATTRIBUTE_READONLY);
  Put("C:\\Dst.txt", "old");
  EXPECT_FALSE(CopyFileA("C:\\src.txt", "c:\\dst.TXT", TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(Read("C:\\Dst.txt"), "old");
  EXPECT_TRUE(CopyFileA("C:\\src.txt", "c:\\dst.TXT", FALSE));
  EXPECT_EQ(Read("C:\\Dst.txt"), "source");  // the existing name keeps its spelling
  EXPECT_EQ(GetFileAttributesA("C:\\dst.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  // Now the target is read-only: the forced copy of the installer clears it and retries.
  Put("C:\\src2.txt", "second");
  EXPECT_FALSE(CopyFileA("C:\\src2.txt", "C:\\dst.txt", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  SetFileAttributesA("C:\\dst.txt", FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(CopyFileA("C:\\src2.txt", "C:\\dst.txt", FALSE));
  EXPECT_EQ(Read("C:\\Dst.txt"), "second");

  HANDLE h = Open("C:\\dst.txt", GENERIC_READ, FILE_SHARE_READ);
  EXPECT_FALSE(CopyFileA("C:\\src2.txt", "C:\\dst.txt", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(h);
  EXPECT_FALSE(CopyFileA("C:\\src2.txt", "C:\\SRC2.txt", FALSE));
  EXPECT_EQ(Read("C:\\src2.txt"), "second");
  EXPECT_FALSE(CopyFileA("C:\\none.txt", "C:\\x.txt", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(CopyFileA("C:\\src2.txt", "C:\\none\\x.txt", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileOpsTest, MoveFileReplacesOnlyWhenAskedAndRefusesBusyFiles) {
  Put("C:\\a.txt", "a");
  Put("C:\\b.txt", "b");
  SetFileAttributesA("C:\\a.txt", FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(MoveFileA("C:\\a.txt", "C:\\B.TXT"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileExA("C:\\a.txt", "C:\\B.TXT", MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(Exists("C:\\a.txt"));
  EXPECT_FALSE(Exists("C:\\b.txt"));
  EXPECT_EQ(Read("C:\\B.TXT"), "a");  // the caller's spelling
  EXPECT_EQ(GetFileAttributesA("C:\\b.txt"), FILE_ATTRIBUTE_HIDDEN);  // attributes travel

  // A change of case only is a rename.
  EXPECT_TRUE(MoveFileA("C:\\B.TXT", "C:\\b.Txt"));
  EXPECT_EQ(Read("C:\\b.Txt"), "a");

  Put("C:\\Dir\\inner.txt", "i");
  HANDLE h = Open("C:\\Dir\\inner.txt", GENERIC_READ, FILE_SHARE_READ);
  EXPECT_FALSE(MoveFileA("C:\\Dir\\inner.txt", "C:\\moved.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(MoveFileA("C:\\Dir", "C:\\Dir2"));  // something inside is open
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(h);
  EXPECT_TRUE(MoveFileA("C:\\Dir", "C:\\Dir2"));
  EXPECT_EQ(Read("C:\\Dir2\\inner.txt"), "i");

  winplat::MarkFileInUse(Host("C:\\Dir2\\inner.txt"));
  EXPECT_FALSE(MoveFileExA("C:\\b.txt", "C:\\Dir2\\inner.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  winplat::UnmarkFileInUse(Host("C:\\Dir2\\inner.txt"));
  EXPECT_FALSE(MoveFileA("C:\\none.txt", "C:\\x.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(MoveFileA("C:\\b.txt", "C:\\none\\x.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileOpsTest, DelayedOperationsWaitForTheReboot) {
  Put("C:\\WINDOWS\\system32\\new.dll", "new");
  Put("C:\\WINDOWS\\system32\\RV442dr.dll", "old");
  Put("C:\\WINDOWS\\system32\\stale.dll", "stale");
  Put("C:\\keep.txt", "keep");
  Put("C:\\there.txt", "there");
  ASSERT_TRUE(CreateDirectoryA("C:\\Empty", nullptr));
  winplat::MarkFileInUse(Host("C:\\WINDOWS\\system32\\RV442dr.dll"));
  EXPECT_FALSE(MoveFileExA("C:\\WINDOWS\\system32\\new.dll", "C:\\WINDOWS\\system32\\rv442dr.dll",
                           MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(MoveFileExA("C:\\WINDOWS\\system32\\new.dll", "C:\\WINDOWS\\system32\\rv442dr.dll",
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(MoveFileExA("C:\\WINDOWS\\system32\\stale.dll", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(MoveFileExA("C:\\keep.txt", "C:\\there.txt", MOVEFILE_DELAY_UNTIL_REBOOT));  // no replace
  ASSERT_TRUE(MoveFileExA("C:\\Empty", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_FALSE(MoveFileExA("C:\\keep.txt", "C:\\x.txt", MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_COPY_ALLOWED));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(MoveFileExA("C:\\keep.txt", nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Nothing happens before the reboot.
  EXPECT_EQ(Read("C:\\WINDOWS\\system32\\RV442dr.dll"), "old");
  EXPECT_TRUE(Exists("C:\\WINDOWS\\system32\\stale.dll"));
  winplat::UnmarkFileInUse(Host("C:\\WINDOWS\\system32\\RV442dr.dll"));

  ASSERT_EQ(std::system(RVMACHINE " reboot 2>/dev/null"), 0);
  EXPECT_EQ(Read("C:\\WINDOWS\\system32\\rv442dr.dll"), "new");  // the spelling of the move
  EXPECT_FALSE(Exists("C:\\WINDOWS\\system32\\new.dll"));
  EXPECT_FALSE(Exists("C:\\WINDOWS\\system32\\stale.dll"));
  EXPECT_FALSE(Exists("C:\\Empty"));
  EXPECT_EQ(Read("C:\\there.txt"), "there");  // skipped: the target was there
  EXPECT_TRUE(Exists("C:\\keep.txt"));
  EXPECT_EQ(winplat::ApplyPendingFileOperations(), 0);  // the list is used up

  // Only an administrator may schedule on NT.
  auto config = winplat::Machine();
  config.isAdmin = false;
  ASSERT_TRUE(winplat::WriteMachineIni(config, nullptr));
  winplat::ReloadMachine();
  EXPECT_FALSE(MoveFileExA("C:\\keep.txt", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(FileOpsTest, FoldersAreMadeOnceAndRemovedOnlyWhenEmptyAndUnoccupied) {
  EXPECT_TRUE(CreateDirectoryA("C:\\Program Files\\Hadrel", nullptr));
  EXPECT_FALSE(CreateDirectoryA("c:\\PROGRAM FILES\\hadrel", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryA("C:\\No\\Such", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  ASSERT_TRUE(CreateDirectoryA("C:\\Program Files\\Hadrel\\RV4400", nullptr));
  Put("C:\\Program Files\\Hadrel\\RV4400\\RV44UIS.exe");

  struct Case {
    const char* path;
    DWORD error;
  } cases[] = {
      {"C:\\Program Files\\Hadrel\\RV4400", ERROR_DIR_NOT_EMPTY},
      {"C:\\Program Files\\Hadrel\\RV4400\\RV44UIS.exe", ERROR_DIRECTORY},
      {"C:\\Program Files\\Hadrel\\Gone", ERROR_FILE_NOT_FOUND},
      {"C:\\", ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(RemoveDirectoryA(c.path)) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  // The self-erasing uninstaller: its folder is its current folder until it steps out.
  ASSERT_TRUE(DeleteFileA("C:\\Program Files\\Hadrel\\RV4400\\RV44UIS.exe"));
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Program Files\\Hadrel\\RV4400"));
  EXPECT_FALSE(RemoveDirectoryA("C:\\Program Files\\Hadrel\\RV4400"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Program Files\\Hadrel"));
  EXPECT_TRUE(RemoveDirectoryA("C:\\Program Files\\Hadrel\\RV4400"));
  EXPECT_FALSE(Exists("C:\\Program Files\\Hadrel\\RV4400"));

  // And another process's current folder holds too.
  ASSERT_TRUE(CreateDirectoryA("C:\\Theirs", nullptr));
  Helper other({"cd", "c:\\THEIRS"});
  ASSERT_EQ(other.Result(), "ok");
  EXPECT_FALSE(RemoveDirectoryA("C:\\Theirs"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  other.Release();
  EXPECT_TRUE(RemoveDirectoryA("C:\\Theirs"));
}

}  // namespace
}  // namespace filestest
