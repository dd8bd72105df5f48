// The file-open dialog as programs call it, answered by the robot: what it returns for a
// chosen file, what its options refuse, how it cancels and how it fails.
#include "user_fixture.h"

#include <win/test_robot.h>
#include <winplat/text/text.h>

using namespace usertest;

namespace {

// Each test gets C:\Art holding logo.bmp and plain, and starts with no recorded dialogs.
class OpenFileDialog : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    // Clearing first makes OpenFileDialogs list only this test's calls.
    winplat::user::testing::ClearRecords();
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Art", nullptr));
    MakeFile(u"C:\\Art\\logo.bmp");
    MakeFile(u"C:\\Art\\plain");
  }
  void TearDown() override {
    winplat::user::testing::ClearRecords();
    UserTest::TearDown();
  }
  static void MakeFile(LPCWSTR path) {
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
  }
  // The record a BMP picker fills: 260 characters of path, 80 of title.
  OPENFILENAMEW Picker(DWORD flags) {
    // Empties the output buffers so nothing from an earlier call is left; the record points into
    // path_ and title_, so it is valid only while the fixture is.
    path_[0] = title_[0] = 0;
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    // Name and pattern are separated by NULs, and the literal's own terminator supplies the final
    // double NUL.
    ofn.lpstrFilter = u"BMP File\0*.BMP\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path_;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrFileTitle = title_;
    ofn.nMaxFileTitle = 80;
    ofn.lpstrInitialDir = u"C:\\Art";
    ofn.Flags = flags;
    return ofn;
  }
  static std::u16string Current() {
    WCHAR folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    return folder;
  }
  // Answers are queued with AnswerNextOpenFile and taken by the dialogs in order; OpenFileDialogs
  // returns one record per dialog shown.
  win::test::Robot robot_;
  WCHAR path_[MAX_PATH] = {};
  WCHAR title_[80] = {};
};

TEST_F(OpenFileDialog, AChosenFileComesBackWithItsTitleAndOffsets) {
  const DWORD flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_LONGNAMES;
  OPENFILENAMEW ofn = Picker(flags);
  std::u16string before = Current();
  // Only logo.bmp exists, but the answer in other case is accepted and comes back spelled as
  // typed.
  robot_.AnswerNextOpenFile(u"LOGO.bmp");
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(std::u16string(path_), u"C:\\Art\\LOGO.bmp");
  EXPECT_EQ(std::u16string(title_), u"LOGO.bmp");
  // "C:\Art\" is 7 characters, so the name starts at 7; "LOGO." adds 5, so the extension starts at
  // 12.
  EXPECT_EQ(ofn.nFileOffset, 7);
  EXPECT_EQ(ofn.nFileExtension, 12);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  // OFN_NOCHANGEDIR left the current folder as it was.
  EXPECT_EQ(Current(), before);
  auto dialogs = robot_.OpenFileDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].folder, u"C:\\Art");
  EXPECT_EQ(dialogs[0].title, u"Open");
  ASSERT_EQ(dialogs[0].filters.size(), 1u);
  EXPECT_EQ(dialogs[0].filters[0].first, u"BMP File");
  EXPECT_EQ(dialogs[0].filters[0].second, u"*.BMP");
  EXPECT_EQ(dialogs[0].filterIndex, 1u);
  EXPECT_EQ(dialogs[0].flags, flags);

  // Without OFN_NOCHANGEDIR the chosen file's folder becomes the current one.
  ofn = Picker(OFN_FILEMUSTEXIST);
  robot_.AnswerNextOpenFile(u"C:\\Art\\logo.bmp");
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  // Compared without case, since the case of the folder that comes back is not fixed.
  EXPECT_TRUE(winplat::EqualsNoCase(Current(), u"C:\\Art"));
}

TEST_F(OpenFileDialog, TheOptionsRefuseNamesUntilOneIsTakenOrThePersonCancels) {
  struct Case {
    const char* name;
    DWORD flags;
    std::vector<std::u16string> typed;
    std::vector<std::u16string> refused;
    const char16_t* chosen;  // null: cancelled
  } cases[] = {
      {"missing file", OFN_FILEMUSTEXIST, {u"gone.bmp", u"logo.bmp"}, {u"gone.bmp"}, u"C:\\Art\\logo.bmp"},
      {"missing file allowed", OFN_PATHMUSTEXIST, {u"new.bmp"}, {}, u"C:\\Art\\new.bmp"},
      {"missing folder", OFN_PATHMUSTEXIST, {u"C:\\Nowhere\\a.bmp"}, {u"C:\\Nowhere\\a.bmp"}, nullptr},
      {"wild card", 0, {u"*.bmp", u"plain"}, {u"*.bmp"}, u"C:\\Art\\plain"},
      {"a folder", 0, {u"C:\\Art"}, {u"C:\\Art"}, nullptr},
      {"cancel", OFN_FILEMUSTEXIST, {u""}, {}, nullptr},
      {"nobody answers", OFN_FILEMUSTEXIST, {}, {}, nullptr},
  };
  // Answers that are refused are consumed and the next is tried. When the answers run out, or an
  // empty one is given, the call returns FALSE as cancelled, so "missing folder" and "a folder"
  // cancel after their only answer is refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so exactly one dialog is on record.
    winplat::user::testing::ClearRecords();
    OPENFILENAMEW ofn = Picker(c.flags | OFN_NOCHANGEDIR);
    for (const auto& t : c.typed) robot_.AnswerNextOpenFile(t);
    EXPECT_EQ(GetOpenFileNameW(&ofn), c.chosen != nullptr);
    // Zero even for the cancelled cases, which separates a cancel from a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    if (c.chosen) {
      EXPECT_EQ(std::u16string(path_), c.chosen);
    }
    auto dialogs = robot_.OpenFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].refused, c.refused);
    // A cancelled dialog records an empty chosen name.
    EXPECT_EQ(dialogs[0].chosen, c.chosen ? c.chosen : u"");
  }
}

TEST_F(OpenFileDialog, ADefaultExtensionIsAddedToANameWithoutOne) {
  OPENFILENAMEW ofn = Picker(OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR);
  // The default extension is given without its dot.
  ofn.lpstrDefExt = u"bmp";
  // C:\Art\logo does not exist, so the name is accepted under OFN_FILEMUSTEXIST only with the
  // default extension added.
  robot_.AnswerNextOpenFile(u"logo");
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(std::u16string(path_), u"C:\\Art\\logo.bmp");
  // The name ended with the default extension, so this flag stays clear.
  EXPECT_FALSE(ofn.Flags & OFN_EXTENSIONDIFFERENT);
  // Without a default extension the extension offset is that of the terminator.
  ofn = Picker(OFN_NOCHANGEDIR);
  robot_.AnswerNextOpenFile(u"plain");
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  // "C:\Art\plain" is 12 characters, so nFileExtension is 12, the terminator's place.
  EXPECT_EQ(ofn.nFileExtension, lstrlenW(path_));
}

TEST_F(OpenFileDialog, BadRecordsAndShortBuffersFailWithTheirExtendedErrors) {
  OPENFILENAMEW ofn = Picker(0);
  // 12 bytes is smaller than any OPENFILENAMEW record, so the call fails with CDERR_STRUCTSIZE.
  ofn.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));

  // OFN_ENABLEHOOK without lpfnHook set.
  ofn = Picker(OFN_ENABLEHOOK);
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_NOHOOK));

  // The record of programs written for Windows 95 and NT 4 is taken too.
  ofn = Picker(OFN_NOCHANGEDIR);
  ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
  robot_.AnswerNextOpenFile(u"logo.bmp");
  EXPECT_TRUE(GetOpenFileNameW(&ofn));

  // A buffer too short for the path tells the size it needs in its first two bytes.
  ofn = Picker(OFN_NOCHANGEDIR);
  // "C:\Art\logo.bmp" takes 15 characters plus the terminator, so 16 are needed and only 10 are
  // given.
  ofn.nMaxFile = 10;
  robot_.AnswerNextOpenFile(u"logo.bmp");
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  EXPECT_EQ(path_[0], 16);
  // The title is cut to its buffer.
  ofn = Picker(OFN_NOCHANGEDIR);
  // Room for 5 characters keeps 4 and the terminator: "logo".
  ofn.nMaxFileTitle = 5;
  robot_.AnswerNextOpenFile(u"logo.bmp");
  EXPECT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(std::u16string(title_), u"logo");
}

TEST_F(OpenFileDialog, TheAnsiFormCountsBytesOfTheAnsiPath) {
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Art\\图片", nullptr));
  MakeFile(u"C:\\Art\\图片\\a.bmp");
  char path[MAX_PATH] = {}, title[80] = {};
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = "BMP File\0*.BMP\0";
  ofn.lpstrFile = path;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = 80;
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
  // The robot is answered in UTF-16 even for the ANSI call.
  robot_.AnswerNextOpenFile(u"C:\\Art\\图片\\a.bmp");
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  // Code page 936: each of the two characters is two bytes.
  EXPECT_STREQ(path, "C:\\Art\\\xcd\xbc\xc6\xac\\a.bmp");
  EXPECT_STREQ(title, "a.bmp");
  // Offsets count bytes: "C:\Art\" is 7, the two characters are 4, and the backslash is 1, so the
  // name starts at 12; "a." is 2 more, so the extension starts at 14.
  EXPECT_EQ(ofn.nFileOffset, 12);
  EXPECT_EQ(ofn.nFileExtension, 14);
}

}  // namespace
