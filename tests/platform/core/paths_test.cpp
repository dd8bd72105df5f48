#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include <fstream>

#include "machine_fixture.h"

namespace {

class PathsTest : public rvtest::MachineTest {};

TEST_F(PathsTest, FullPathFoldsDotsSeparatorsAndDriveCase) {
  winplat::SetCurrentWinDirectory(u"C:\\WINDOWS\\system32");
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"c:\\a\\b\\..\\c", u"C:\\a\\c"},
      {u"C:/x/./y//z", u"C:\\x\\y\\z"},
      {u"C:\\..\\..\\x", u"C:\\x"},
      {u"drivers\\..\\spool", u"C:\\WINDOWS\\system32\\spool"},
      {u"..\\inf", u"C:\\WINDOWS\\inf"},
      {u"\\Temp", u"C:\\Temp"},
      {u"C:\\dir. \\file.txt.", u"C:\\dir\\file.txt"},
      {u"C:\\", u"C:\\"},
      {u"C:name", u"C:\\WINDOWS\\system32\\name"},
  };
  for (const auto& c : cases) {
    auto full = winplat::FullWinPath(c.in);
    ASSERT_TRUE(full) << winplat::ToUtf8(c.in);
    EXPECT_EQ(winplat::ToUtf8(*full), winplat::ToUtf8(c.out)) << winplat::ToUtf8(c.in);
  }
  EXPECT_FALSE(winplat::FullWinPath(u""));
  EXPECT_FALSE(winplat::FullWinPath(u"C:\\a|b"));
  EXPECT_FALSE(winplat::FullWinPath(u"\\\\server\\share\\x"));
}

TEST_F(PathsTest, ResolvesEachComponentCaseInsensitivelyAndPreservesCase) {
  std::filesystem::create_directories(root_ / "C" / "Program Files" / "Hadrel");
  std::ofstream(root_ / "C" / "Program Files" / "Hadrel" / "Setup.INI") << "x";

  auto hit = winplat::ResolveWinPath(u"c:\\PROGRAM files\\hadrel\\..\\HADREL\\setup.ini");
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit->exists);
  EXPECT_EQ(hit->host, root_ / "C" / "Program Files" / "Hadrel" / "Setup.INI");

  auto missing = winplat::ResolveWinPath(u"C:\\program files\\HADREL\\New Folder\\a.txt");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->exists);
  EXPECT_FALSE(missing->parentExists);
  EXPECT_EQ(missing->host, root_ / "C" / "Program Files" / "Hadrel" / "New Folder" / "a.txt");

  auto fresh = winplat::ResolveWinPath(u"C:\\Program Files\\hadrel\\New.txt");
  ASSERT_TRUE(fresh);
  EXPECT_FALSE(fresh->exists);
  EXPECT_TRUE(fresh->parentExists);

  // A file used as a folder is not a parent.
  auto through = winplat::ResolveWinPath(u"C:\\Program Files\\Hadrel\\setup.ini\\x");
  ASSERT_TRUE(through);
  EXPECT_FALSE(through->parentExists);

  EXPECT_EQ(winplat::ToUtf8(winplat::WinPathForHost(hit->host)), "C:\\Program Files\\Hadrel\\Setup.INI");
  EXPECT_TRUE(winplat::WinPathForHost("/etc/passwd").empty());
}

TEST_F(PathsTest, MachineIniGivesTheVersionsFolders) {
  struct Case {
    const char* os;
    DWORD major, minor, platform;
    const char* system;
  } cases[] = {
      {"95", 4, 0, 1, "C:\\WINDOWS\\SYSTEM"},  {"98", 4, 10, 1, "C:\\WINDOWS\\SYSTEM"},
      {"me", 4, 90, 1, "C:\\WINDOWS\\SYSTEM"}, {"nt4", 4, 0, 2, "C:\\WINNT\\system32"},
      {"2000", 5, 0, 2, "C:\\WINNT\\system32"}, {"xp", 5, 1, 2, "C:\\WINDOWS\\system32"},
      {"vista", 6, 0, 2, "C:\\Windows\\System32"},
  };
  for (const auto& c : cases) {
    Recreate(c.os);
    const auto& m = winplat::Machine();
    EXPECT_EQ(m.majorVersion, c.major) << c.os;
    EXPECT_EQ(m.minorVersion, c.minor) << c.os;
    EXPECT_EQ(m.platformId, c.platform) << c.os;
    EXPECT_EQ(winplat::ToUtf8(m.systemDir), c.system) << c.os;
    EXPECT_EQ(m.ansiCodePage, 936u);
    auto sys = winplat::ResolveWinPath(m.systemDir);
    ASSERT_TRUE(sys);
    EXPECT_TRUE(sys->exists) << c.os;
  }
  std::string error;
  EXPECT_FALSE(winplat::CreateMachineFolder(root_, "xp", &error));  // already a machine
  EXPECT_FALSE(winplat::CreateMachineFolder(rvtest::MakeTempFolder("bad"), "3.1", &error));
}

}  // namespace
