#include <winplat/files/file_in_use.h>

#include <cstdio>

#include "files_fixture.h"

namespace filestest {
namespace {

class ShareTest : public FilesTest {};

constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, RW = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SD = FILE_SHARE_DELETE;

struct ShareCase {
  DWORD firstAccess, firstShare, secondAccess, secondShare;
  bool secondOpens;
};

// Each side's access must be in the other side's share mode.
const ShareCase kShareCases[] = {
    {R, SR, R, SR, true},
    {R, SR, W, SR | SW, false},       // the first does not share writing
    {R, SR | SW, W, SR | SW, true},
    {W, SR | SW, R, SR, false},       // the second does not share the first's writing
    {R, 0, R, SR | SW | SD, false},   // exclusive
    {0, 0, RW, 0, true},              // a handle without data access blocks nobody
    {RW, SR | SW, DELETE, SR | SW | SD, false},
    {RW, SR | SW | SD, DELETE, SR | SW | SD, true},
    {DELETE, SR | SW | SD, R, SR | SW, false},  // the second does not share the first's delete
};

TEST_F(ShareTest, ShareModesDecideBetweenHandlesOfOneProcess) {
  Put("C:\\s.txt", "s");
  for (const auto& c : kShareCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess
                                    << "/" << c.secondShare);
    HANDLE first = Open("C:\\s.txt", c.firstAccess, c.firstShare);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    HANDLE second = Open("C:\\S.TXT", c.secondAccess, c.secondShare);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
    if (!c.secondOpens) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
    CloseHandle(first);
  }
  // Once closed, the file is free again.
  HANDLE h = Open("C:\\s.txt", RW, 0);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

TEST_F(ShareTest, ShareModesHoldBetweenProcessesOfTheMachine) {
  Put("C:\\shared.txt", "s");
  for (const auto& c : kShareCases) {
    char access[16], share[16];
    std::snprintf(access, sizeof access, "%x", c.firstAccess);
    std::snprintf(share, sizeof share, "%x", c.firstShare);
    Helper other({"open", "C:\\SHARED.txt", access, share});
    ASSERT_EQ(other.Result(), "ok");
    HANDLE mine = Open("c:\\shared.txt", c.secondAccess, c.secondShare);
    EXPECT_EQ(mine != INVALID_HANDLE_VALUE, c.secondOpens) << access << "/" << share;
    if (mine != INVALID_HANDLE_VALUE) CloseHandle(mine);
  }
}

// Windows lets go of an ended process's files at once, before anyone waits for it.
TEST_F(ShareTest, AnEndedProcessBlocksNothingBeforeItIsWaitedFor) {
  Put("C:\\Program Files\\Hadrel\\RV44UIS.exe", "elf");
  Helper user({"use", "C:\\Program Files\\Hadrel\\RV44UIS.exe"});
  ASSERT_EQ(user.Result(), "ok");
  EXPECT_TRUE(winplat::IsFileInUse(Host("C:\\Program Files\\Hadrel\\RV44UIS.exe")));
  user.KillUnreaped();
  EXPECT_FALSE(winplat::IsFileInUse(Host("C:\\Program Files\\Hadrel\\RV44UIS.exe")));
  EXPECT_TRUE(DeleteFileA("C:\\Program Files\\Hadrel\\RV44UIS.exe"));
}

TEST_F(ShareTest, ADeadProcessBlocksNothing) {
  Put("C:\\held.txt", "h");
  Put("C:\\Program Files\\Hadrel\\RV442dr.dll", "elf");
  ASSERT_TRUE(CreateDirectoryA("C:\\Stand", nullptr));
  {
    Helper opener({"open", "C:\\held.txt", "c0000000", "0"});
    Helper user({"use", "C:\\Program Files\\Hadrel\\RV442dr.dll"});
    Helper stander({"cd", "C:\\Stand"});
    ASSERT_EQ(opener.Result(), "ok");
    ASSERT_EQ(user.Result(), "ok");
    ASSERT_EQ(stander.Result(), "ok");
    EXPECT_EQ(Open("C:\\held.txt", R, SR | SW), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileA("C:\\held.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(winplat::IsFileInUse(Host("C:\\Program Files\\Hadrel\\RV442dr.dll")));
    EXPECT_FALSE(DeleteFileA("C:\\Program Files\\Hadrel\\RV442dr.dll"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(RemoveDirectoryA("C:\\Stand"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Killed: it never closes, unmarks or leaves.
    opener.Kill();
    user.Kill();
    stander.Kill();
  }
  HANDLE h = Open("C:\\held.txt", RW, 0);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_FALSE(winplat::IsFileInUse(Host("C:\\Program Files\\Hadrel\\RV442dr.dll")));
  EXPECT_TRUE(DeleteFileA("C:\\Program Files\\Hadrel\\RV442dr.dll"));
  EXPECT_TRUE(RemoveDirectoryA("C:\\Stand"));
}

TEST_F(ShareTest, AnotherProcessSeesDeleteRefusedWhileOpenHere) {
  Put("C:\\mine.txt", "m");
  HANDLE h = Open("C:\\mine.txt", R, SR);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Helper({"delete", "C:\\mine.txt"}).Result(), "error 32");
  CloseHandle(h);
  EXPECT_EQ(Helper({"delete", "C:\\mine.txt"}).Result(), "ok");
  EXPECT_FALSE(Exists("C:\\mine.txt"));
}

}  // namespace
}  // namespace filestest
