// The printer's document sheet opened as an application opens it, driven by the robot: a
// page's controls, its live device mode and what the sheet gives back.
#pragma once

#include <win/test_robot.h>
#include <winplat/user/user_testing.h>

#include <functional>
#include <vector>

#include "core_fixture.h"

namespace enguitest {

// Page indexes of the document sheet's tabs.
enum SheetTab { kBasicTab = 0, kPaperTab = 1, kLayoutTab = 2, kBackgroundTab = 3 };

class SheetTest : public CoreTest {
 protected:
  // Opens the sheet with `setup` laid over the printer's default device mode, runs `script`
  // with the sheet's robot and ends the sheet with `end` (IDOK or IDCANCEL). Returns the
  // sheet's answer; after OK *out holds the device mode it gave back.
  LONG RunSheet(const std::function<void(DRIVER_DEVMODE&)>& setup, const std::function<void(win::test::Robot&)>& script,
                int end = IDCANCEL, DRIVER_DEVMODE* out = nullptr) {
    LPWSTR name = const_cast<LPWSTR>(u"RV4400");
    LONG size = DocumentPropertiesW(nullptr, printer_, name, nullptr, nullptr, 0);
    EXPECT_EQ(size, static_cast<LONG>(sizeof(DRIVER_DEVMODE)));
    if (size != static_cast<LONG>(sizeof(DRIVER_DEVMODE))) return -1;
    DRIVER_DEVMODE in{}, result{};
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name, &in.dmPublic, nullptr, DM_OUT_BUFFER), IDOK);
    if (setup) setup(in);
    win::test::Robot robot;
    robot.OnNextDialog([&](win::test::Robot& sheet) {
      if (script) script(sheet);
      sheet.Click(end);
    });
    LONG r = DocumentPropertiesW(nullptr, printer_, name, &result.dmPublic, &in.dmPublic, DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER);
    if (out) *out = result;
    return r;
  }
  // The page shown after choosing its tab, with a robot acting on it.
  static HWND ShowPage(win::test::Robot& sheet, SheetTab tab) {
    EXPECT_TRUE(sheet.SelectTab(tab));
    return sheet.SheetPage();
  }
  // The working device mode the pages edit.
  static DRIVER_DEVMODE* LiveDevmode(HWND page) {
    auto* ui = reinterpret_cast<PUIDATA>(GetWindowLongPtrW(page, DWLP_USER));
    return IsValidUIData(ui) ? ui->UiDevMode : nullptr;
  }
  static std::u16string Text(HWND page, int id) {
    WCHAR text[64] = {};
    GetDlgItemTextW(page, id, text, 64);
    return text;
  }
  // The preview button's client origin on the sheet's rendered surface.
  static POINT PreviewOrigin(HWND sheet, HWND page) {
    RECT window;
    GetWindowRect(sheet, &window);
    POINT origin{0, 0};
    ClientToScreen(GetDlgItem(page, IDC_PAGE_PREVIEW), &origin);
    return POINT{origin.x - window.left, origin.y - window.top};
  }
  static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
  static bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
  // What the user would do to paste text over the whole of an edit.
  static void Paste(HWND page, int id, const char16_t* text) {
    HWND edit = GetDlgItem(page, id);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
  }
  // The message-box texts shown since the records were last cleared.
  std::vector<std::u16string> Messages() {
    std::vector<std::u16string> texts;
    for (const auto& box : winplat::user::testing::MessageBoxes()) texts.push_back(box.text);
    return texts;
  }
};

}  // namespace enguitest
