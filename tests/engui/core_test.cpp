// The routines every page shares: the settings-conflict checks and the clamped number.
#include <winplat/text/text.h>
#include <winplat/user/user_testing.h>

#include <functional>

#include "core_fixture.h"

using namespace enguitest;

namespace {

// The fixture's hand-made UIDATA is all these tests need: each check and the clamp routine are
// called directly, with no page or dialog open.
class PageCore : public CoreTest {};

TEST_F(PageCore, EachCheckTellsOfItsConflictAndLeavesTheDeviceModeAlone) {
  struct Case {
    const char* name;
    int (*check)(HWND, PUIDATA);
    std::function<void(DEVMODEW&, DEVMODE_PRIV&)> set;
    UINT message;  // 0: no conflict
  } cases[] = {
      {"booklet on A5", CheckBookletPaper, [](DEVMODEW& d, DEVMODE_PRIV& p) { p.Booklet = 1, d.dmPaperSize = 11; }, 2019},
      {"booklet on 16K", CheckBookletPaper, [](DEVMODEW& d, DEVMODE_PRIV& p) { p.Booklet = 1, d.dmPaperSize = 262; }, 0},
      {"main tray, user size", CheckMainTrayPaper, [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 14, d.dmPaperSize = 256; }, 0},
      {"main tray, custom form", CheckMainTrayPaper, [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 14, d.dmPaperSize = 266; }, 2020},
      {"main tray, postcard", CheckMainTrayPaper, [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 14, d.dmPaperSize = 43; }, 2020},
      {"automatic, user size", CheckAutoTrayPaper, [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 7, d.dmPaperSize = 256; }, 2020},
      {"automatic, Legal", CheckAutoTrayPaper, [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 7, d.dmPaperSize = 5; }, 0},
      {"manual duplex, automatic tray", CheckDuplexAutoTray, [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDuplex = 5, d.dmDefaultSource = 7; }, 2028},
      {"manual duplex, poster", CheckDuplexPoster, [](DEVMODEW& d, DEVMODE_PRIV& p) { d.dmDuplex = 5, p.Poster = 1; }, 2022},
      {"booklet without manual duplex", CheckBookletDuplex, [](DEVMODEW& d, DEVMODE_PRIV& p) { p.Booklet = 1, d.dmDuplex = 0; }, 2023},
      {"manual duplex, transparency", CheckDuplexTransparency, [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDuplex = 5, d.dmMediaType = 2; }, 2025},
      {"main tray, thick paper", CheckTrayMedia, [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 14, d.dmMediaType = 257; }, 2026},
      {"main tray, media 260", CheckTrayMedia, [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 14, d.dmMediaType = 260; }, 0},
      {"automatic, media 261", CheckTrayMedia, [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 7, d.dmMediaType = 261; }, 0},
      {"manual tray, thick paper", CheckTrayMedia, [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 4, d.dmMediaType = 257; }, 0},
  };
  // Every case starts again from the default device mode, so a field set by an earlier case cannot
  // carry over and raise or hide a conflict in a later one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetDefaultDevmode(&ui_.UiWorkDevMode, u"Hadrel RV4400");
    c.set(Public(), Private());
    // The copy is taken after the case's fields are set, so the memcmp below shows that a check
    // only reads the device mode, even when it warns.
    DRIVER_DEVMODE before = ui_.UiWorkDevMode;
    // Clearing the recorded boxes first means the count below holds only what this one check
    // showed.
    winplat::user::testing::ClearRecords();
    // A null window is passed, and the result is only 1 for a warning or 0 for none; which
    // conflict was found is told by the message box's text.
    EXPECT_EQ(c.check(nullptr, &ui_), c.message ? 1 : 0);
    EXPECT_EQ(memcmp(&before, &ui_.UiWorkDevMode, sizeof before), 0);
    auto boxes = winplat::user::testing::MessageBoxes();
    // ASSERT rather than EXPECT: on a wrong count it ends the test before boxes[0] could be read
    // from an empty list.
    ASSERT_EQ(boxes.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(boxes[0].text, ResourceString(c.message));
      // The caption is compared as literal text here, not loaded from the resource module as the
      // message text is.
      EXPECT_EQ(boxes[0].caption, u"设置冲突");
      EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONWARNING));
    }
  }
}

TEST_F(PageCore, AClampedNumberIsWrittenBackOnlyWhenItWasOutOfRange) {
  // The popup parent hosts the edit, because the routine finds the edit by its child id under a
  // parent window.
  HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  // The HMENU argument carries the child id 152, the id the routine is asked for below.
  HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, parent,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(152)), nullptr, nullptr);
  ASSERT_TRUE(parent && edit);
  struct Case {
    const char16_t* text;
    int result;
    const char16_t* after;
  } cases[] = {{u"abc", 1000, u"1000"}, {u"1500", 1500, u"1500"}, {u"5000", 2970, u"2970"},
               {u"-5", 1000, u"1000"},   {u"", 1000, u"1000"},      {u"2970", 2970, u"2970"}};
  // "abc", "-5" and "" all give the minimum 1000, which is written back. "5000" gives 2970 and is
  // written back. "1500" and the bound "2970" are in range, so their text is left as typed.
  for (const auto& c : cases) {
    SCOPED_TRACE(winplat::ToUtf8(c.text));
    SetWindowTextW(edit, c.text);
    EXPECT_EQ(GetDlgItemIntClamped(parent, 152, 1000, 2970), c.result);
    WCHAR text[16] = {};
    // The text is read back to tell whether the routine rewrote the edit. Sixteen characters hold
    // any of these values.
    GetWindowTextW(edit, text, 16);
    EXPECT_EQ(std::u16string(text), c.after);
  }
  // Destroying the parent also destroys its child edit.
  DestroyWindow(parent);
}

TEST_F(PageCore, TheDriverFolderComesWithItsVersionFolderOrNotAtAll) {
  WCHAR folder[MAX_PATH] = {};
  // The size is passed in bytes (sizeof of a WCHAR array), the same unit as the needed count
  // below.
  ASSERT_TRUE(GetDriverDirectory(folder, sizeof folder));
  EXPECT_EQ(std::u16string(folder), u"C:\\WINDOWS\\system32\\spool\\DRIVERS\\W32X86\\3\\");
  // A buffer that holds the folder but not its suffix gets no half-made path.
  DWORD needed = 0;
  // A null buffer with zero size only reports in needed the bytes the spooler's base folder takes,
  // terminator included, before any version folder is added.
  GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed);
  WCHAR tight[MAX_PATH] = {};
  // needed + 2 leaves room for one more WCHAR than the base folder needs, which is short of the
  // version suffix, so the call must fail rather than write a cut-off path.
  EXPECT_FALSE(GetDriverDirectory(tight, needed + 2));
  WCHAR none[4] = {};
  // Eight bytes cannot hold even the base folder.
  EXPECT_FALSE(GetDriverDirectory(none, sizeof none));
}

}  // namespace
