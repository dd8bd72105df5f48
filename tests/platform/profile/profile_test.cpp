#include <win/profile.h>

#include <machine_fixture.h>
#include <winplat/files/host_files.h>
#include <winplat/machine/machine.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Runs the helper program with RV_MACHINE inherited from this process; returns its output.
std::string RunChild(std::vector<std::string> args, int* exitCode) {
  args.insert(args.begin(), PROFILE_CHILD);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  *exitCode = -1;
  if (rc == 0) {
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(fds[0]);
  return out;
}

const char kSample[] =
    "; settings of the sample\r\n"
    "[General]\r\n"
    "  Name  =  Value with blanks  \r\n"
    "Quoted = \"  padded  \"\r\n"
    "Single='x'\r\n"
    "Mismatch=\"abc'\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "Dup=first\r\n"
    "Dup=second\r\n"
    ";Hidden=yes\r\n"
    "[ Spaced Section ]\r\n"
    "Key=1\r\n"
    "[general]\r\n"
    "Late=1\r\n";

class Profile : public rvtest::MachineTest {
 protected:
  std::filesystem::path WindowsHost() const { return root_ / "C" / "WINDOWS"; }
  void WriteHost(const std::string& name, const std::string& text) {
    std::ofstream(WindowsHost() / name, std::ios::binary) << text;
  }
  std::string ReadHost(const std::string& name) {
    std::ifstream in(WindowsHost() / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string Get(const char* section, const char* key, const char* def, const char* file, DWORD size = 256,
                         DWORD* returned = nullptr) {
    std::vector<char> buf(size + 1, '#');
    DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, file);
    if (returned) *returned = n;
    return std::string(buf.data(), n);
  }
};

TEST_F(Profile, MissingFileGivesTheDefaultWithoutTrailingBlanks) {
  SetLastError(0);
  DWORD n = 0;
  EXPECT_EQ(Get("S", "k", "  fallback \t ", "C:\\WINDOWS\\none.ini", 256, &n), "  fallback");
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Get("S", "k", nullptr, "C:\\No\\Such\\Folder\\none.ini"), "");
  EXPECT_EQ(GetPrivateProfileIntA("S", "k", 77, "none.ini"), 77u);
  char list[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "x", list, 4, "none.ini"), 0u);
  EXPECT_EQ(list[0], 0);
  EXPECT_EQ(list[1], 0);
  EXPECT_EQ(GetPrivateProfileSectionA("S", list, 4, "none.ini"), 0u);
  EXPECT_EQ(list[0], 0);
}

struct ReadCase {
  const char* section;
  const char* key;
  const char* expected;
};

TEST_F(Profile, ReadingFollowsWindowsRules) {
  WriteHost("sample.ini", kSample);
  const ReadCase cases[] = {
      {"General", "Name", "Value with blanks"},    // blanks around key and value
      {"GENERAL", "name", "Value with blanks"},    // case-insensitive
      {"  General ", " Name ", "Value with blanks"},
      {"General", "Quoted", "  padded  "},         // matching quotes stripped, inside kept
      {"General", "Single", "x"},
      {"General", "Mismatch", "\"abc'"},
      {"General", "Empty", ""},                    // present: not the default
      {"General", "Dup", "first"},
      {"General", "Hidden", "<default>"},          // a comment is no key
      {";Hidden", "x", "<default>"},
      {"Spaced Section", "key", "1"},
      {"Missing", "Name", "<default>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(Get(c.section, c.key, "<default>", "sample.ini"), c.expected);
    // The "W" call reads the same file.
    std::u16string wsection(c.section, c.section + std::strlen(c.section)), wkey(c.key, c.key + std::strlen(c.key));
    WCHAR wbuf[64];
    DWORD n = GetPrivateProfileStringW(wsection.c_str(), wkey.c_str(), u"<default>", wbuf, 64, u"C:\\windows\\SAMPLE.INI");
    EXPECT_EQ(std::u16string(wbuf, n), std::u16string(c.expected, c.expected + std::strlen(c.expected)));
  }
}

TEST_F(Profile, SectionsAndKeysAreListedDoubleZeroTerminated) {
  WriteHost("sample.ini", kSample);
  const std::string sections("General\0Spaced Section\0", 23);
  EXPECT_EQ(Get(nullptr, nullptr, "ignored", "sample.ini"), sections);
  const std::string keys("Name\0Quoted\0Single\0Mismatch\0Empty\0NoEquals\0Dup\0", 47);
  EXPECT_EQ(Get("general", nullptr, nullptr, "sample.ini"), keys);
  char buf[128];
  DWORD n = GetPrivateProfileSectionA("Spaced Section", buf, sizeof buf, "sample.ini");
  EXPECT_EQ(std::string(buf, n + 1), std::string("Key=1\0\0", 7));
  n = GetPrivateProfileSectionA("General", buf, sizeof buf, "sample.ini");
  EXPECT_EQ(std::string(buf, 43), std::string("Name=Value with blanks\0Quoted=\"  padded  \"\0", 43));
}

struct CutCase {
  const char* section;
  const char* key;
  DWORD size;
  DWORD returned;
  std::string text;  // what the buffer holds, zeros included
};

// A value is cut to nSize-1 characters, a list to nSize-2 and still ends in two zeros.
TEST_F(Profile, LongValuesAndListsAreCutToTheBuffer) {
  WriteHost("cut.ini", "[S]\r\nlong=0123456789\r\nzh=\xb4\xf2\xd3\xa1\xbb\xfa\r\n[Second]\r\n");
  const CutCase cases[] = {
      {"S", "long", 11, 10, std::string("0123456789\0", 11)},
      {"S", "long", 10, 9, std::string("012345678\0", 10)},
      {"S", "long", 2, 1, std::string("0\0", 2)},
      {"S", "long", 1, 0, std::string("\0", 1)},
      {"S", nullptr, 11, 8, std::string("long\0zh\0\0", 9)},
      {"S", nullptr, 8, 6, std::string("long\0z\0\0", 8)},
      {nullptr, nullptr, 6, 4, std::string("S\0Se\0\0", 6)},
      // A double-byte character is never split: four bytes hold one of them.
      {"S", "zh", 4, 2, std::string("\xb4\xf2\0", 3)},
      {"S", "zh", 7, 6, std::string("\xb4\xf2\xd3\xa1\xbb\xfa\0", 7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size));
    std::vector<char> buf(c.size + 2, '#');
    EXPECT_EQ(GetPrivateProfileStringA(c.section, c.key, "", buf.data(), c.size, "cut.ini"), c.returned);
    EXPECT_EQ(std::string(buf.data(), c.text.size()), c.text);
    EXPECT_EQ(buf[c.size], '#');  // nothing past the buffer
  }
  WCHAR wide[4];
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"zh", u"", wide, 3, u"cut.ini"), 2u);
  EXPECT_EQ(std::u16string(wide), u"\u6253\u5370");
  EXPECT_EQ(GetPrivateProfileStringA("S", "long", "", nullptr, 0, "cut.ini"), 0u);
}

TEST_F(Profile, IntegersAreReadAsWindowsReadsThem) {
  const std::pair<const char*, UINT> cases[] = {
      {"42", 42},          {"  -7", static_cast<UINT>(-7)}, {"+5", 5}, {"0x1F", 31}, {"0X10", 16},
      {"12abc", 12},       {"abc", 0},  {"", 0},    {"\"8\"", 8},  {"4294967297", 1},
  };
  auto key = [](size_t i) {
    std::string k = "k";
    k += std::to_string(i);
    return k;
  };
  std::string ini = "[N]\r\n";
  for (size_t i = 0; i < std::size(cases); ++i) ini += key(i) + "=" + cases[i].first + "\r\n";
  WriteHost("num.ini", ini);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(GetPrivateProfileIntA("N", key(i).c_str(), 99, "num.ini"), cases[i].second) << cases[i].first;
  }
  EXPECT_EQ(GetPrivateProfileIntW(u"N", u"absent", -3, u"num.ini"), static_cast<UINT>(-3));
}

TEST_F(Profile, WritesCreateReplaceInPlaceAndDelete) {
  const char* file = "C:\\WINDOWS\\w.ini";
  // Deleting from a file that does not exist succeeds and creates nothing.
  EXPECT_TRUE(WritePrivateProfileStringA("S1", "a", nullptr, file));
  EXPECT_FALSE(std::filesystem::exists(WindowsHost() / "w.ini"));

  ASSERT_TRUE(WritePrivateProfileStringA("S1", "a", "1", file));
  EXPECT_EQ(ReadHost("w.ini"), "[S1]\r\na=1\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("S1", "b", "2", file));
  ASSERT_TRUE(WritePrivateProfileStringA("S2", "c", "3", file));
  ASSERT_TRUE(WritePrivateProfileStringA("s1", "A", "10", file));
  EXPECT_EQ(ReadHost("w.ini"), "[S1]\r\na=10\r\nb=2\r\n[S2]\r\nc=3\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("S1", "B", nullptr, file));
  ASSERT_TRUE(WritePrivateProfileStringA("s2", nullptr, nullptr, file));
  EXPECT_EQ(ReadHost("w.ini"), "[S1]\r\na=10\r\n");

  // Comments, blank lines and the file's own line ends stay as they were.
  WriteHost("keep.ini", "[S]\n; keep me\nx=1\n\n[T]\ny=2\n");
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"z", u"\u6253", u"keep.ini"));
  EXPECT_EQ(ReadHost("keep.ini"), "[S]\n; keep me\nx=1\nz=\xb4\xf2\n\n[T]\ny=2\n");
  ASSERT_TRUE(WritePrivateProfileSectionA("S", "p=1\0q=2\0", "keep.ini"));
  EXPECT_EQ(ReadHost("keep.ini"), "[S]\np=1\nq=2\n\n[T]\ny=2\n");
  ASSERT_TRUE(WritePrivateProfileSectionA("T", nullptr, "keep.ini"));
  EXPECT_EQ(ReadHost("keep.ini"), "[S]\np=1\nq=2\n\n");
}

TEST_F(Profile, BadWritesFailAndChangeNothing) {
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", "C:\\No\\Such\\Folder\\x.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", "bad.ini"));
  // A line break would smuggle in a key of its own.
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v\r\n[Evil]\r\nx=1", "bad.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "k", "v", "bad.ini"));
  EXPECT_EQ(ReadHost("bad.ini"), "[S]\r\nk=v\r\n");
}

// On a full disk a write fails and the file keeps what it held; a rewrite needs room for the
// whole new file and gives the old one's back.
TEST_F(Profile, AWriteOnAFullDiskFailsAndChangesNothing) {
  struct Unlimited {
    ~Unlimited() { winplat::SetDiskBudget(-1); }
  } unlimited;
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", "full.ini"));
  winplat::SetDiskBudget(16);
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringA("S", "longer", "a value that does not fit", "full.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(ReadHost("full.ini"), "[S]\r\nk=v\r\n");
  EXPECT_EQ(winplat::DiskBudgetLeft(), 16);
  EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "w", "full.ini"));
  EXPECT_EQ(ReadHost("full.ini"), "[S]\r\nk=w\r\n");
  EXPECT_EQ(winplat::DiskBudgetLeft(), 16);
}

TEST_F(Profile, WinIniAndBareNamesLiveInTheWindowsFolder) {
  ASSERT_TRUE(WriteProfileStringA("Devices", "RV4400", "winspool,LPT1:"));
  EXPECT_EQ(ReadHost("win.ini"), "[Devices]\r\nRV4400=winspool,LPT1:\r\n");
  char buf[32];
  EXPECT_EQ(GetProfileStringA("devices", "rv4400", "", buf, sizeof buf), 14u);
  EXPECT_EQ(GetPrivateProfileStringA("Devices", "RV4400", "", buf, sizeof buf, "WIN.INI"), 14u);
  WCHAR wbuf[32];
  EXPECT_EQ(GetProfileStringW(u"Devices", u"RV4400", u"", wbuf, 32), 14u);
  ASSERT_TRUE(WriteProfileStringW(u"Windows", u"Beep", u"3"));
  EXPECT_EQ(GetProfileIntA("windows", "beep", 0), 3u);
  EXPECT_EQ(GetProfileIntW(u"windows", u"missing", 5), 5u);
}

TEST_F(Profile, AKeyWrittenByOneProcessIsReadByAnother) {
  const char* file = "C:\\WINDOWS\\system32\\shared.dat";
  ASSERT_TRUE(WritePrivateProfileStringA("Printer Information", "DriverVersion", "1.0.0.0", file));
  int exitCode = -1;
  EXPECT_EQ(RunChild({"get", file, "printer information", "driverversion"}, &exitCode), "1.0.0.0");
  EXPECT_EQ(exitCode, 0);
  for (const char* value : {"2", "three"}) {
    RunChild({"set", file, "Status", "State", value}, &exitCode);
    ASSERT_EQ(exitCode, 0);
    EXPECT_EQ(Get("Status", "State", "", file), value);
  }
  EXPECT_EQ(Get("Printer Information", "DriverVersion", "", file), "1.0.0.0");
}

// What a program read is kept while the file is unchanged; every change is seen at once,
// the same size written in place in the same instant included, after a write of the
// program's own as after another's.
TEST_F(Profile, AFileChangedBesideTheProgramIsReadAgain) {
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    WriteHost("changing.ini", "[S]\r\nKey=aaaa\r\n");
    EXPECT_EQ(Get("S", "Key", "", "changing.ini"), "aaaa");
    WriteHost("changing.ini", "[S]\r\nKey=bbbb\r\n");
    EXPECT_EQ(Get("S", "Key", "", "changing.ini"), "bbbb");
    ASSERT_TRUE(WritePrivateProfileStringA("S", "Key", "cccc", "changing.ini"));
    EXPECT_EQ(Get("S", "Key", "", "changing.ini"), "cccc");
    WriteHost("changing.ini", "[S]\r\nKey=dddd\r\n");
    EXPECT_EQ(GetPrivateProfileIntA("S", "Missing", 7, "changing.ini"), 7u);
    EXPECT_EQ(Get("S", "Key", "", "changing.ini"), "dddd");
    std::filesystem::remove(WindowsHost() / "changing.ini");
    EXPECT_EQ(Get("S", "Key", "gone", "changing.ini"), "gone");
  }
}

// A write that leaves the value as it is leaves the file alone.
TEST_F(Profile, AWriteOfTheSameValueLeavesTheFileAsItWas) {
  WriteHost("same.ini", "[S]\r\nKey=v\r\nOther = spaced \r\n");
  struct stat before {};
  ASSERT_EQ(stat((WindowsHost() / "same.ini").c_str(), &before), 0);
  EXPECT_TRUE(WritePrivateProfileStringA("S", "Key", "v", "same.ini"));
  EXPECT_TRUE(WritePrivateProfileSectionA("S", "Key=v\0Other = spaced \0", "same.ini"));
  struct stat after {};
  ASSERT_EQ(stat((WindowsHost() / "same.ini").c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(ReadHost("same.ini"), "[S]\r\nKey=v\r\nOther = spaced \r\n");
  EXPECT_TRUE(WritePrivateProfileStringA("S", "Key", "w", "same.ini"));
  EXPECT_EQ(ReadHost("same.ini"), "[S]\r\nKey=w\r\nOther = spaced \r\n");
}

// Python's configparser reads what the calls wrote the way another INI reader would.
TEST_F(Profile, WrittenFilesReadTheSameInConfigParser) {
  if (std::system("python3 -c 'import configparser' 2>/dev/null") != 0) GTEST_SKIP() << "python3 not available";
  const std::pair<const char*, const char*> entries[] = {
      {"Name", "Hadrel RV4400"}, {"Port", "USB001"}, {"Copies", "2"}, {"Path", "C:\\Program Files\\Hadrel"}};
  for (auto& [key, value] : entries) ASSERT_TRUE(WritePrivateProfileStringA("Setup", key, value, "oracle.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA("setup", "port", "LPT1:", "oracle.ini"));
  std::string script = "import configparser,sys\nc=configparser.ConfigParser(interpolation=None)\n"
                       "c.read(sys.argv[1])\nfor k,v in c['Setup'].items(): print(k+'='+v)\n";
  std::string command = "python3 -c \"$RV_ORACLE\" '" + (WindowsHost() / "oracle.ini").string() + "'";
  setenv("RV_ORACLE", script.c_str(), 1);
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, pipe)) out += buf;
  ASSERT_EQ(pclose(pipe), 0);
  EXPECT_EQ(out, "name=Hadrel RV4400\nport=LPT1:\ncopies=2\npath=C:\\Program Files\\Hadrel\n");
}

}  // namespace
