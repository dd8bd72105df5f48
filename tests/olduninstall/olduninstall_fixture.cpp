#include "olduninstall_fixture.h"

#include <afxwin.h>
#include <rvpng/png_writer.h>
#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/process/memory_testing.h>
#include <winplat/machine/paths.h>
#include <winplat/spooler/spooler_testing.h>
#include <winplat/text/text.h>

#include <filesystem>

#include "judge_import.h"

namespace olduninstalltest {

namespace fs = std::filesystem;

void OldUninstallTest::SetUp() {
  MachineTest::SetUp();
  AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOWNORMAL);
  winplat::user::testing::ClearRecords();
  // The program finds judge.dll along the library search path; this process binds it once.
  CopyFromPackage("judge.dll", winplat::ToUtf8(winplat::Machine().systemDir) + "\\judge.dll");
  ASSERT_TRUE(olduninstall::BindJudge()) << GetLastError();
}

void OldUninstallTest::TearDown() {
  winplat::spooler::InjectEnumerationFault(0, 0);
  winplat::user::testing::ClearRecords();
  MachineTest::TearDown();
}

std::vector<std::string> OldUninstallTest::Boxes() const {
  std::vector<std::string> texts;
  for (auto& box : winplat::user::testing::MessageBoxes()) texts.push_back(winplat::ToUtf8(box.text));
  return texts;
}

void CopyFromPackage(const char* fileName, const std::string& winPath) {
  auto path = winplat::ResolveWinPathA(winPath.c_str());
  ASSERT_TRUE(path) << winPath;
  fs::create_directories(path->host.parent_path());
  fs::copy_file(fs::path(PACKAGE_DIR) / fileName, path->host, fs::copy_options::overwrite_existing);
}

bool MachineFileExists(const std::string& winPath) {
  auto path = winplat::ResolveWinPathA(winPath.c_str());
  return path && path->exists;
}

std::string Utf8(const char* ansi) { return winplat::ToUtf8(winplat::AnsiToWide(ansi)); }

void WriteWindowPng(HWND window, const std::string& fileName) {
  winplat::user::testing::Image image;
  ASSERT_TRUE(winplat::user::testing::RenderWindow(window, &image));
  rvpng::RgbImage png{static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height), image.pixels.data(),
                      static_cast<size_t>(image.width)};
  std::string error;
  EXPECT_TRUE(rvpng::Write((rvtest::BuildDir() / fileName).string(), png, &error)) << error;
}

}  // namespace olduninstalltest
