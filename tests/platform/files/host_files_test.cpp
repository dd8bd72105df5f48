#include <winplat/files/host_files.h>

#include <gtest/gtest.h>
#include <win/error.h>

#include <fstream>
#include <sstream>

#include "machine_fixture.h"

namespace {

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Each version replaces the table whole, shorter ones included, and the one before becomes the
// spare that the next version is written into.
TEST(HostFilesTest, SwappedTablesHoldExactlyTheLastVersion) {
  auto dir = rvtest::MakeTempFolder("swap");
  auto table = dir / "t.tbl", spare = dir / "t.tmp";
  const char* versions[] = {"first version, a long one\n", "second\n", "", "fourth, longer than the second\n"};
  for (size_t i = 0; i < std::size(versions); ++i) {
    SCOPED_TRACE(versions[i]);
    ASSERT_EQ(winplat::SwapFileWithBytes(table, spare, versions[i]), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(Read(table), versions[i]);
    // The first version found no table to trade places with.
    if (i > 0) {
      EXPECT_EQ(Read(spare), versions[i - 1]);
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(HostFilesTest, AFailedSwapLeavesTheTableAsItWas) {
  auto dir = rvtest::MakeTempFolder("swap-fail");
  auto table = dir / "t.tbl";
  ASSERT_EQ(winplat::SwapFileWithBytes(table, dir / "t.tmp", "kept\n"), static_cast<DWORD>(ERROR_SUCCESS));
  std::filesystem::create_directory(dir / "busy");
  EXPECT_NE(winplat::SwapFileWithBytes(table, dir / "none" / "t.tmp", "lost\n"), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_NE(winplat::SwapFileWithBytes(table, dir / "busy", "lost\n"), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(Read(table), "kept\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "busy"));
  std::filesystem::remove_all(dir);
}

}  // namespace
