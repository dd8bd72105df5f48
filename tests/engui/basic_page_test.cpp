// The Basic page in the document sheet: its preview as rendered, the copies edit, the
// resolution and what leaving the page stores.
#include <winplat/text/text.h>

#include "sheet_fixture.h"

using namespace enguitest;
using win::test::Robot;

namespace {

// Adds nothing to SheetTest; each test opens its own sheet through RunSheet and reaches the Basic
// page with ShowPage.
class BasicPage : public SheetTest {};

TEST_F(BasicPage, ThePreviewShowsInTheRenderedPageAndFollowsTheOrientation) {
  // What look records for one orientation; the fields start passing and look only clears them or
  // counts up, so one bad pixel fails the whole check.
  struct Seen {
    bool outlineBlack = true;
    int inkInside = 0;   // pixels of the picture that are neither white nor the button face
    bool leftOfTargetPlain = true;
  } portrait, landscape;
  // t holds left, top, width and height, relative to PreviewOrigin. For portrait {43,30,64,90} the
  // top edge is x 43..106 at y 30, and ink is counted over x 45..104, y 32..117, two pixels in
  // from each side.
  auto look = [](Robot& sheet, HWND page, RECT t, Seen* seen) {
    winplat::user::testing::Image image;
    ASSERT_TRUE(sheet.Render(&image));
    POINT o = PreviewOrigin(sheet.Window(), page);
    // Every pixel of the top edge must be black (0); the &= keeps false once any pixel is not.
    for (int x = t.left; x < t.left + t.right; ++x) seen->outlineBlack &= image.At(o.x + x, o.y + t.top) == 0;
    for (int y = t.top + 2; y < t.top + t.bottom - 2; ++y)
      for (int x = t.left + 2; x < t.left + t.right - 2; ++x) {
        uint32_t p = image.At(o.x + x, o.y + y);
        if (p != 0xFFFFFF && p != 0xC0C0C0) ++seen->inkInside;
      }
    // Row 75 lies inside both targets (y 30..119 in portrait, 43..106 in landscape), so the pixel
    // three to the left of the target must not be black.
    seen->leftOfTargetPlain = image.At(o.x + t.left - 3, o.y + 75) != 0;
  };
  RunSheet(nullptr, [&](Robot& sheet) {
    HWND page = ShowPage(sheet, kBasicTab);
    look(sheet, page, RECT{43, 30, 64, 90}, &portrait);
    // The click changes the live device mode at once, before the page is left.
    Robot(page).Click(IDC_LANDSCAPE);
    EXPECT_EQ(LiveDevmode(page)->dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
    // Landscape swaps the offsets and the sizes: 64 by 90 becomes 90 by 64.
    look(sheet, page, RECT{30, 43, 90, 64}, &landscape);
  });
  for (const Seen* s : {&portrait, &landscape}) {
    EXPECT_TRUE(s->outlineBlack);
    EXPECT_GT(s->inkInside, 100);
    EXPECT_TRUE(s->leftOfTargetPlain);
  }
}

// Each case opens a new sheet with 3 copies, so an entry that is taken back shows "3" and leaves
// Apply off.
TEST_F(BasicPage, TheCopiesEditTakesOnlyCountsFrom1To99) {
  struct Case {
    const char* name;
    std::function<void(HWND page)> act;
    const char16_t* shown;
    short copies;
    // If marked, the combo must show string 1238, the button 1237 and Apply be on; if not, 1235,
    // 1236 and Apply off.
    bool marked;  // the preset shown as unnamed afterwards
  } cases[] = {
      {"typing 5", [](HWND page) { Paste(page, IDC_COPIES, u"5"); }, u"5", 5, true},
      {"typing 0 takes the entry back", [](HWND page) { Paste(page, IDC_COPIES, u"0"); }, u"3", 3, false},
      {"an empty entry is taken back", [](HWND page) { Paste(page, IDC_COPIES, u""); }, u"3", 3, false},
      {"a pasted negative count is taken back", [](HWND page) { Paste(page, IDC_COPIES, u"-7"); }, u"3", 3, false},
      {"the up arrow", [](HWND page) { Robot(page).Spin(IDC_COPIES_SPIN, true); }, u"4", 4, true},
      {"the down arrow stops at 1", [](HWND page) { SetDlgItemInt(page, IDC_COPIES, 1, FALSE); Robot(page).Spin(IDC_COPIES_SPIN, false); }, u"1", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunSheet([](DRIVER_DEVMODE& dm) { dm.dmPublic.dmCopies = 3; },
             [&](Robot& sheet) {
               HWND page = ShowPage(sheet, kBasicTab);
               c.act(page);
               EXPECT_EQ(Text(page, IDC_COPIES), c.shown);
               EXPECT_EQ(LiveDevmode(page)->dmPublic.dmCopies, c.copies);
               EXPECT_EQ(Text(page, IDC_PRESET_COMBO), c.marked ? ResourceString(1238) : ResourceString(1235));
               EXPECT_EQ(Text(page, IDC_PRESET_BUTTON), c.marked ? ResourceString(1237) : ResourceString(1236));
               EXPECT_EQ(Enabled(sheet.Window(), IDC_PSAPPLYNOW), c.marked);
             });
  }
}

// "0" and an empty edit are stored as 1; "42" is stored as it stands.
TEST_F(BasicPage, LeavingThePageStoresACountWithinTheRange) {
  struct Case {
    const char16_t* text;  // what the edit holds when the page is left
    short stored;
  } cases[] = {{u"0", 1}, {u"", 1}, {u"42", 42}};
  for (const auto& c : cases) {
    SCOPED_TRACE(winplat::ToUtf8(c.text));
    RunSheet(nullptr, [&](Robot& sheet) {
      HWND page = ShowPage(sheet, kBasicTab);
      // Text set by a program cannot be undone: the edit keeps it.
      SetDlgItemTextW(page, IDC_COPIES, c.text);
      ASSERT_EQ(Text(page, IDC_COPIES), c.text);
      // Switching to the Layout tab is what leaves the page and stores the count.
      ShowPage(sheet, kLayoutTab);
      EXPECT_EQ(LiveDevmode(page)->dmPublic.dmCopies, c.stored);
      EXPECT_EQ(LiveDevmode(page)->dmPublic.dmColor, DMCOLOR_MONOCHROME);
    });
  }
}

TEST_F(BasicPage, TheResolutionIsAChangeOnlyWhenItDiffers) {
  RunSheet(nullptr, [&](Robot& sheet) {
    HWND page = ShowPage(sheet, kBasicTab);
    std::u16string factory = ResourceString(1235);
    ASSERT_EQ(Text(page, IDC_PRESET_COMBO), factory);
    // Clicking 600 keeps string 1235 and a disabled button, so 600 must equal what the sheet
    // opened with.
    Robot(page).Click(IDC_RES_600);
    EXPECT_EQ(Text(page, IDC_PRESET_COMBO), factory);
    EXPECT_FALSE(Enabled(page, IDC_PRESET_BUTTON));
    // 1200 sets both dmPrintQuality and dmYResolution and marks the preset.
    Robot(page).Click(IDC_RES_1200);
    DRIVER_DEVMODE* dm = LiveDevmode(page);
    EXPECT_EQ(dm->dmPublic.dmPrintQuality, 1200);
    EXPECT_EQ(dm->dmPublic.dmYResolution, 1200);
    EXPECT_EQ(Text(page, IDC_PRESET_COMBO), ResourceString(1238));
    EXPECT_EQ(Text(page, IDC_PRESET_BUTTON), ResourceString(1237));
    EXPECT_TRUE(Enabled(page, IDC_PRESET_BUTTON));
  });
}

TEST_F(BasicPage, OkGivesBackWhatThePageSet) {
  DRIVER_DEVMODE out{};
  // RunSheet ends with IDOK and copies the resulting device mode into out, so each change made on
  // the page must survive the sheet's close.
  LONG r = RunSheet(nullptr,
                    [&](Robot& sheet) {
                      HWND page = ShowPage(sheet, kBasicTab);
                      Robot p(page);
                      p.Click(IDC_LANDSCAPE);
                      p.Click(IDC_COLLATE);
                      p.Click(IDC_REVERSE);
                      p.Click(IDC_RES_300);
                      Paste(page, IDC_COPIES, u"12");
                    },
                    IDOK, &out);
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(out.dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(out.dmPublic.dmCopies, 12);
  EXPECT_EQ(out.dmPublic.dmCollate, DMCOLLATE_TRUE);
  EXPECT_EQ(out.dmPrivate.ReverseOrder, 1u);
  EXPECT_EQ(out.dmPublic.dmPrintQuality, 300);
  EXPECT_EQ(out.dmPublic.dmYResolution, 300);
}

}  // namespace
