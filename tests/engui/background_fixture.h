// The Background page's tests: the page state of core_fixture.h with rv442ui's own module
// (its dialog templates and pictures) and the presets, the list file on the machine, and a
// sheet that holds the Background page alone, driven by the robot.
#pragma once

#include <win/test_robot.h>
#include <winplat/text/codepage.h>
#include <winplat/machine/paths.h>
#include <winplat/user/user_testing.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "background_page.h"
#include "core_fixture.h"

namespace enguitest {

using win::test::Robot;

class BackgroundTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    WCHAR folder[MAX_PATH] = {};
    ASSERT_TRUE(GetDriverDirectory(folder, sizeof folder));
    folder_ = folder;
    uiModule_ = LoadLibraryW((folder_ + u"RV442ui.dll").c_str());
    ASSERT_NE(uiModule_, nullptr);
    state_.OwnModule = uiModule_;
    ASSERT_TRUE(InitPresetList(&ui_));
    LoadStringW(state_.ResourceModule, 2027, state_.NoWatermarkName, 10);
    ASSERT_TRUE(GetWatermarkListPath(listFile_));
    winplat::user::testing::ClearRecords();
  }
  void TearDown() override {
    FreePresetList(&state_);
    if (uiModule_) FreeLibrary(uiModule_);
    winplat::user::testing::ClearRecords();
    CoreTest::TearDown();
  }
  std::string Host(const std::u16string& path) const {
    auto resolved = winplat::ResolveWinPathA(winplat::WideToAnsi(path).c_str());
    return resolved ? resolved->host.string() : std::string();
  }
  std::string ListFileText() const {
    std::ifstream in(Host(listFile_), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The list file as a hand or the installer left it (lines in the machine's ANSI code page).
  void WriteListFile(const std::string& text) const {
    std::ofstream out(Host(listFile_), std::ios::binary | std::ios::trunc);
    out << text;
  }
  // A file in the driver folder, as the overlay file dialog starts there.
  std::u16string MakeDriverFile(const std::u16string& name, const std::vector<uint8_t>& bytes) const {
    std::u16string path = folder_ + name;
    std::ofstream out(Host(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // A sheet holding the Background page alone; the script runs while it is up and ends it.
  INT_PTR OpenPage(const std::function<void(Robot& sheet, Robot& page)>& script) {
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.hInstance = uiModule_;
    page.pszTemplate = MAKEINTRESOURCEW(IDD_BACKGROUND_PAGE);
    page.pfnDlgProc = BackgroundPageProc;
    page.lParam = reinterpret_cast<LPARAM>(&ui_);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.pszCaption = u"Properties";
    header.nPages = 1;
    header.ppsp = &page;
    Robot robot;
    robot.OnNextDialog([&](Robot& sheet) {
      Robot pageRobot(sheet.SheetPage());
      script(sheet, pageRobot);
    });
    return PropertySheetW(&header);
  }
  // The names of list box 173 in their order, and the slot of the selection.
  static std::vector<std::u16string> ListNames(HWND page) {
    HWND list = GetDlgItem(page, IDC_WATERMARK_LIST);
    std::vector<std::u16string> names;
    int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      WCHAR text[64] = {};
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      names.push_back(text);
    }
    return names;
  }
  static int Selected(HWND page, int id) { return SelectedSlot(GetDlgItem(page, id), id == IDC_OVERLAY_LIST); }
  static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }

  std::u16string folder_;
  HMODULE uiModule_ = nullptr;
  WCHAR listFile_[MAX_PATH] = {};
};

// A list file's watermark section from its name and value.
inline std::string ItemSection(int n, const std::string& name, const std::string& value) {
  return "[Item" + std::to_string(n) + "]\r\nName=" + name + "\r\nWatermark=" + value + "\r\n";
}

inline std::string Watermark(const std::string& text, int grey = 40) {
  return "|0|" + text + "|" + std::to_string(grey) + "|Arial|48|0|0|0|1|3|30";
}

// A list file of these names, each with its name as text.
inline std::string ListOf(const std::vector<std::string>& names) {
  std::string text = "[Watermarks]\r\nNumberOfItems=" + std::to_string(names.size() + 1) + "\r\n";
  for (size_t i = 0; i < names.size(); ++i) text += ItemSection(static_cast<int>(i + 1), names[i], Watermark(names[i]));
  return text;
}

}  // namespace enguitest
