// The disk's room as the test hook sets it: WriteFile and CopyFile find the disk full like the
// platform's own writes do, files that go give their room back, and without a budget nothing
// changes.
#include <winplat/files/host_files.h>

#include <filesystem>

#include "files_fixture.h"

namespace filestest {
namespace {

class DiskBudgetTest : public FilesTest {
 protected:
  void TearDown() override {
    winplat::SetDiskBudget(-1);
    FilesTest::TearDown();
  }
  // What a handle of the file writes, and the error when that fails.
  static DWORD Write(HANDLE h, const std::string& bytes) {
    DWORD written = 0;
    return WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ? ERROR_SUCCESS : GetLastError();
  }
  // Names in the folder that start with the prefix (a copy's temporary file).
  size_t Leftovers(const std::string& folder, const std::string& prefix) {
    size_t n = 0;
    for (auto& entry : std::filesystem::directory_iterator(Host(folder)))
      n += entry.path().filename().string().rfind(prefix, 0) == 0;
    return n;
  }
};

TEST_F(DiskBudgetTest, WithoutABudgetNothingIsCounted) {
  EXPECT_FALSE(winplat::DiskRoomCounted());
  Put("C:\\big.bin", std::string(1 << 20, 'b'));
  EXPECT_TRUE(CopyFileA("C:\\big.bin", "C:\\copy.bin", FALSE));
  EXPECT_LT(winplat::DiskBudgetLeft(), 0);
}

TEST_F(DiskBudgetTest, WriteFileTakesRoomOnlyBehindTheEnd) {
  HANDLE h = Open("C:\\log.txt", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  winplat::SetDiskBudget(10);
  EXPECT_EQ(Write(h, "12345678"), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(Write(h, "abc"), static_cast<DWORD>(ERROR_DISK_FULL));  // 11 bytes do not fit in 10
  EXPECT_EQ(GetFileSize(h, nullptr), 8u) << "a write that does not fit writes nothing";
  // Overwriting what the file holds takes no room.
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  EXPECT_EQ(Write(h, "ABCDEFGH"), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(Write(h, "ij"), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(Write(h, "k"), static_cast<DWORD>(ERROR_DISK_FULL));
  CloseHandle(h);
  EXPECT_EQ(Read("C:\\log.txt"), "ABCDEFGHij");
  // The old file-handle calls write through WriteFile.
  HFILE lf = _lopen("C:\\log.txt", OF_READWRITE);
  ASSERT_NE(lf, HFILE_ERROR);
  _llseek(lf, 0, FILE_END);
  EXPECT_EQ(_lwrite(lf, "x", 1), static_cast<UINT>(HFILE_ERROR));
  _lclose(lf);
}

TEST_F(DiskBudgetTest, ACopyThatDoesNotFitLeavesNothingAndDeletedFilesGiveRoomBack) {
  Put("C:\\src.bin", std::string(100, 's'));
  Put("C:\\old.bin", std::string(60, 'o'));
  winplat::SetDiskBudget(50);
  EXPECT_FALSE(CopyFileA("C:\\src.bin", "C:\\dst.bin", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_FALSE(Exists("C:\\dst.bin"));
  EXPECT_EQ(Leftovers("C:\\", ".rvcopy"), 0u);
  EXPECT_EQ(winplat::DiskBudgetLeft(), 50);
  // Deleting 60 bytes makes room for the copy.
  EXPECT_TRUE(DeleteFileA("C:\\old.bin"));
  EXPECT_EQ(winplat::DiskBudgetLeft(), 110);
  EXPECT_TRUE(CopyFileA("C:\\src.bin", "C:\\dst.bin", FALSE));
  EXPECT_EQ(winplat::DiskBudgetLeft(), 10);
  // A copy over a file of the same size needs the room while both are there, then gives the
  // old one's back.
  EXPECT_FALSE(CopyFileA("C:\\src.bin", "C:\\dst.bin", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(Read("C:\\dst.bin"), std::string(100, 's'));
  winplat::SetDiskBudget(100);
  EXPECT_TRUE(CopyFileA("C:\\src.bin", "C:\\dst.bin", FALSE));
  EXPECT_EQ(winplat::DiskBudgetLeft(), 100);
}

// Closing needs no room: the machine's file tables drop the handle's row where they lie, so on
// a full disk the file is free again here and in every other process, and can go.
TEST_F(DiskBudgetTest, AHandleClosedOnAFullDiskLeavesTheFileFreeEverywhere) {
  Put("C:\\held.txt", "held");
  Put("C:\\other.txt", "other");
  HANDLE other = Open("C:\\other.txt", GENERIC_READ, FILE_SHARE_READ);  // the table keeps a row after the close
  HANDLE held = Open("C:\\held.txt", GENERIC_READ | GENERIC_WRITE, 0);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  winplat::SetDiskBudget(0);
  EXPECT_TRUE(CloseHandle(held));
  {
    Helper elsewhere({"open", "C:\\held.txt", "80000000", "0"});
    EXPECT_EQ(elsewhere.Result(), "ok");
  }
  HANDLE again = Open("C:\\held.txt", GENERIC_READ, 0);
  EXPECT_NE(again, INVALID_HANDLE_VALUE) << GetLastError();
  if (again != INVALID_HANDLE_VALUE) CloseHandle(again);
  EXPECT_TRUE(DeleteFileA("C:\\held.txt")) << GetLastError();
  EXPECT_FALSE(Exists("C:\\held.txt"));
  EXPECT_TRUE(CloseHandle(other));
  EXPECT_TRUE(DeleteFileA("C:\\other.txt")) << GetLastError();
}

}  // namespace
}  // namespace filestest
