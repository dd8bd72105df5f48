// The Layout page: its conflict check on a device mode, and the page in the document sheet
// with its enabling rules, the scale edit and scroll bar, density and booklet.
#include <winplat/text/text.h>

#include "layout_page.h"
#include "sheet_fixture.h"

using namespace enguitest;
using win::test::Robot;

namespace {

class LayoutConflicts : public CoreTest {};

// The order of the rules follows from the cases. "booklet scaled" also lacks manual duplex, yet
// only the scale rule's message is expected. "4-up and booklet" has scale 150 but gets the
// combination message, so that rule is checked earlier.
TEST_F(LayoutConflicts, TheFirstBrokenRuleIsTold) {
  struct Case {
    const char* name;
    DWORD pages, poster, booklet;
    short scale, duplex, paper;
    UINT message;  // 0: acceptable
  } cases[] = {
      {"plain page", 1, 0, 0, 100, 0, 9, 0},
      {"one page scaled", 1, 0, 0, 150, 0, 9, 0},
      {"4-up", 4, 0, 0, 100, 0, 9, 0},
      {"4-up and booklet", 4, 0, 1, 150, 5, 9, 2010},
      {"2-up and poster", 2, 1, 0, 100, 0, 9, 2010},
      {"9-up scaled", 9, 0, 0, 80, 0, 9, 2011},
      {"poster and booklet", 1, 1, 1, 100, 5, 9, 2010},
      {"poster and manual duplex", 1, 1, 0, 150, 5, 9, 2022},
      {"poster scaled", 1, 1, 0, 150, 0, 9, 2011},
      {"booklet scaled", 1, 0, 1, 90, 0, 70, 2012},
      {"booklet without manual duplex", 1, 0, 1, 100, 0, 70, 2023},
      {"booklet on A5", 1, 0, 1, 100, 5, 11, 2019},
      {"booklet on 16K", 1, 0, 1, 100, 5, 262, 0},
      {"booklet on Letter", 1, 0, 1, 100, 5, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from defaults and sets all six fields, so no field carries over between
    // cases.
    SetDefaultDevmode(&ui_.UiWorkDevMode, u"Hadrel RV4400");
    Private().PagesPerSheet = c.pages;
    Private().Poster = c.poster;
    Private().Booklet = c.booklet;
    Public().dmScale = c.scale;
    Public().dmDuplex = c.duplex;
    Public().dmPaperSize = c.paper;
    // The snapshot shows the check leaves the device mode untouched, even when it warns.
    DRIVER_DEVMODE before = ui_.UiWorkDevMode;
    winplat::user::testing::ClearRecords();
    EXPECT_EQ(CheckLayoutConflicts(nullptr, &ui_), c.message ? 1 : 0);
    EXPECT_EQ(memcmp(&before, &ui_.UiWorkDevMode, sizeof before), 0);
    auto boxes = winplat::user::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(boxes[0].text, ResourceString(c.message));
      // Here the caption comes from a resource string, unlike the literal caption the shared
      // checks are compared against.
      EXPECT_EQ(boxes[0].caption, ResourceString(2008));
      EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONWARNING));
    }
  }
}

class LayoutPage : public SheetTest {
 protected:
  // The shown text and the stored scale can differ while the edit is being typed in: "5" is shown
  // while 25 is stored.
  static void ExpectScale(HWND page, int shown, short stored) {
    EXPECT_EQ(Text(page, IDC_SCALE), winplat::FromUtf8(std::to_string(shown)));
    EXPECT_EQ(LiveDevmode(page)->dmPublic.dmScale, stored);
  }
  static int Thumb(HWND page) { return GetScrollPos(GetDlgItem(page, IDC_SCALE_BAR), SB_CTL); }
  // Clicking gives the edit the focus, and selecting 0..-1 marks all of its text, so the typed
  // text replaces it.
  static void SelectAllAndType(HWND page, int id, const char16_t* text) {
    Robot p(page);
    p.Click(id);
    SendDlgItemMessageW(page, id, EM_SETSEL, 0, -1);
    p.Type(text);
  }
};

TEST_F(LayoutPage, SelectionAndBookletBoxDecideWhatIsEnabled) {
  struct Row {
    const char16_t* pages;  // entry chosen; null: the booklet box is clicked instead
    bool pagesList, orderList, borderList, scale, bookletBox, bookletChecked;
  } rows[] = {
      {u"1页", true, false, false, true, true, false},
      {nullptr, false, false, true, false, true, true},
      {nullptr, true, false, false, true, true, false},  // the box cleared again
      {u"2页", true, true, true, false, false, false},
      {u"4页", true, true, true, false, false, false},
      {u"9页", true, true, true, false, false, false},
      {u"2X2海报", true, false, false, false, false, false},
      {u"1页", true, false, false, true, true, false},
  };
  RunSheet(
      [](DRIVER_DEVMODE& dm) {
        dm.dmPublic.dmScale = 150;
        dm.dmPublic.dmDuplex = DMDUP_MANUAL;
      },
      [&](Robot& sheet) {
        HWND page = ShowPage(sheet, kLayoutTab);
        Robot p(page);
        int step = 0;
        for (const auto& r : rows) {
          SCOPED_TRACE(testing::Message() << "step " << step++);
          // Poster and manual duplex exclude each other: the poster row is shown without.
          if (r.pages && std::u16string(r.pages) == u"2X2海报") LiveDevmode(page)->dmPublic.dmDuplex = 0;
          if (r.pages) EXPECT_TRUE(p.Select(IDC_PAGES_PER_SHEET, r.pages));
          else EXPECT_TRUE(p.Click(IDC_BOOKLET));
          EXPECT_EQ(Enabled(page, IDC_PAGES_PER_SHEET), r.pagesList);
          EXPECT_EQ(Enabled(page, IDC_PAGE_ORDER), r.orderList);
          EXPECT_EQ(Enabled(page, IDC_BORDER), r.borderList);
          EXPECT_EQ(Enabled(page, IDC_SCALE), r.scale);
          EXPECT_EQ(Enabled(page, IDC_SCALE_BAR), r.scale);
          EXPECT_EQ(Enabled(page, IDC_BOOKLET), r.bookletBox);
          EXPECT_EQ(Checked(page, IDC_BOOKLET), r.bookletChecked);
          // Box and field go together.
          EXPECT_EQ(LiveDevmode(page)->dmPrivate.Booklet, r.bookletChecked ? 1u : 0u);
          // step is already incremented here, so step 1 is the first row: one page keeps 150. From
          // the booklet row on, the scale is reset to 100 and stays there.
          if (step == 1) ExpectScale(page, 150, 150);
          if (step > 1) ExpectScale(page, 100, 100);
        }
        // The last row leaves one page per sheet and no poster.
        DRIVER_DEVMODE* dm = LiveDevmode(page);
        EXPECT_EQ(dm->dmPrivate.PagesPerSheet, 1u);
        EXPECT_EQ(dm->dmPrivate.Poster, 0u);
      });
}

TEST_F(LayoutPage, PagesEntriesSetPagesAndPoster) {
  RunSheet(nullptr, [&](Robot& sheet) {
    HWND page = ShowPage(sheet, kLayoutTab);
    Robot p(page);
    DRIVER_DEVMODE* dm = LiveDevmode(page);
    struct Case {
      const char16_t* entry;
      DWORD pages, poster;
    } cases[] = {{u"4页", 4, 0}, {u"2X2海报", 1, 1}, {u"9页", 9, 0}, {u"2页", 2, 0}, {u"1页", 1, 0}};
    for (const auto& c : cases) {
      SCOPED_TRACE(winplat::ToUtf8(c.entry));
      ASSERT_TRUE(p.Select(IDC_PAGES_PER_SHEET, c.entry));
      EXPECT_EQ(dm->dmPrivate.PagesPerSheet, c.pages);
      EXPECT_EQ(dm->dmPrivate.Poster, c.poster);
    }
  });
}

TEST_F(LayoutPage, TypingIntoTheScaleEdit) {
  RunSheet(nullptr, [&](Robot& sheet) {
    HWND page = ShowPage(sheet, kLayoutTab);
    // Text put in whole (beyond the 3 characters typing allows) loses its leading zeros.
    SetDlgItemTextW(page, IDC_SCALE, u"0050");
    ExpectScale(page, 50, 50);
    // Pasting is held to the limit: "005" is 5, kept while typing, stored as 25.
    Paste(page, IDC_SCALE, u"0050");
    ExpectScale(page, 5, 25);
    // Above the maximum, both the edit and the stored value are capped at once to 400.
    SelectAllAndType(page, IDC_SCALE, u"500");
    ExpectScale(page, 400, 400);
    SelectAllAndType(page, IDC_SCALE, u"5");
    ExpectScale(page, 5, 25);
    // Leaving the edit writes the clamped 25 back into it, moves the thumb, and switches the
    // preset combo to string 1238's text.
    Robot(page).PressTab();
    ExpectScale(page, 25, 25);
    EXPECT_EQ(Thumb(page), 25);
    EXPECT_EQ(Text(page, IDC_PRESET_COMBO), ResourceString(1238));
  });
}

// The cases: a line moves by 1 and a page by 10; the ends go to 25 and 400. A drag takes the
// thumb's position, and each move stops at the limits (30 paged down gives 25). SB_THUMBPOSITION
// does not move the scale.
TEST_F(LayoutPage, TheScrollBarMovesTheScale) {
  struct Case {
    UINT code;
    int pos;  // for the thumb
    int from, to;
  } cases[] = {
      {SB_LINELEFT, 0, 100, 99},    {SB_LINERIGHT, 0, 100, 101}, {SB_PAGELEFT, 0, 100, 90},
      {SB_PAGERIGHT, 0, 100, 110},  {SB_LEFT, 0, 100, 25},       {SB_RIGHT, 0, 100, 400},
      {SB_THUMBTRACK, 77, 100, 77}, {SB_LINELEFT, 0, 25, 25},    {SB_PAGELEFT, 0, 30, 25},
      {SB_PAGERIGHT, 0, 395, 400},  {SB_LINERIGHT, 0, 400, 400}, {SB_THUMBPOSITION, 300, 120, 120},
  };
  RunSheet(nullptr, [&](Robot& sheet) {
    HWND page = ShowPage(sheet, kLayoutTab);
    Robot p(page);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "code " << c.code << " from " << c.from);
      // Both the edit and the thumb start at from, so the result does not depend on which one the
      // handler reads.
      SetDlgItemInt(page, IDC_SCALE, static_cast<UINT>(c.from), FALSE);
      SetScrollPos(GetDlgItem(page, IDC_SCALE_BAR), SB_CTL, c.from, TRUE);
      p.Scroll(IDC_SCALE_BAR, c.code, c.pos);
      ExpectScale(page, c.to, static_cast<short>(c.to));
      EXPECT_EQ(Thumb(page), c.to);
      // After scrolling, the focus rests on the scroll bar.
      EXPECT_EQ(GetFocus(), GetDlgItem(page, IDC_SCALE_BAR));
    }
  });
}

TEST_F(LayoutPage, DensityStaysWithin0To4AndSurvivesAnEmptyEdit) {
  RunSheet([](DRIVER_DEVMODE& dm) { dm.dmPrivate.Density = 7; },
           [&](Robot& sheet) {
             HWND page = ShowPage(sheet, kLayoutTab);
             DRIVER_DEVMODE* dm = LiveDevmode(page);
             // Out of range in the device mode: shown and stored as 2.
             EXPECT_EQ(Text(page, IDC_DENSITY), u"2");
             EXPECT_EQ(dm->dmPrivate.Density, 2u);
             SelectAllAndType(page, IDC_DENSITY, u"9");
             EXPECT_EQ(Text(page, IDC_DENSITY), u"4");
             EXPECT_EQ(dm->dmPrivate.Density, 4u);
             Robot(page).Spin(IDC_DENSITY_SPIN, false);
             EXPECT_EQ(dm->dmPrivate.Density, 3u);
             // Pasting an empty string keeps the last value, 3, and leaving the edit writes 3 back
             // into it.
             Paste(page, IDC_DENSITY, u"");
             EXPECT_EQ(dm->dmPrivate.Density, 3u);
             Robot(page).PressTab();
             EXPECT_EQ(Text(page, IDC_DENSITY), u"3");
             EXPECT_EQ(dm->dmPrivate.Density, 3u);
           });
}

TEST_F(LayoutPage, PosterWithManualDuplexRevertsToOnePage) {
  RunSheet([](DRIVER_DEVMODE& dm) { dm.dmPublic.dmDuplex = DMDUP_MANUAL; },
           [&](Robot& sheet) {
             HWND page = ShowPage(sheet, kLayoutTab);
             winplat::user::testing::ClearRecords();
             // With manual duplex set, the poster entry is refused with one warning, and the page
             // goes back to one page per sheet with its controls enabled.
             ASSERT_TRUE(Robot(page).Select(IDC_PAGES_PER_SHEET, u"2X2海报"));
             EXPECT_EQ(Messages(), std::vector<std::u16string>{ResourceString(2022)});
             EXPECT_EQ(Text(page, IDC_PAGES_PER_SHEET), u"1页");
             EXPECT_TRUE(Enabled(page, IDC_SCALE));
             EXPECT_TRUE(Enabled(page, IDC_SCALE_BAR));
             EXPECT_TRUE(Enabled(page, IDC_BOOKLET));
             EXPECT_EQ(LiveDevmode(page)->dmPrivate.Poster, 0u);
             EXPECT_EQ(LiveDevmode(page)->dmPrivate.PagesPerSheet, 1u);
           });
}

TEST_F(LayoutPage, TheBookletBoxIsRefusedWithoutManualDuplexAndItsPaper) {
  struct Case {
    short duplex, paper;
    std::vector<UINT> messages;
    bool taken;
  } cases[] = {{0, 13, {2009, 2019}, false}, {0, 9, {2009}, false}, {5, 13, {2019}, false}, {5, 9, {}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "duplex " << c.duplex << " paper " << c.paper);
    RunSheet(
        [&](DRIVER_DEVMODE& dm) {
          dm.dmPublic.dmDuplex = c.duplex;
          dm.dmPublic.dmPaperSize = c.paper;
        },
        [&](Robot& sheet) {
          HWND page = ShowPage(sheet, kLayoutTab);
          winplat::user::testing::ClearRecords();
          Robot(page).Click(IDC_BOOKLET);
          std::vector<std::u16string> expected;
          for (UINT id : c.messages) expected.push_back(ResourceString(id));
          EXPECT_EQ(Messages(), expected);
          EXPECT_EQ(Checked(page, IDC_BOOKLET), c.taken);
          EXPECT_EQ(LiveDevmode(page)->dmPrivate.Booklet, c.taken ? 1u : 0u);
          EXPECT_EQ(Text(page, IDC_PRESET_COMBO) == ResourceString(1238), c.taken);
        });
  }
}

TEST_F(LayoutPage, ADeviceModeTheRulesDoNotAllowIsPutRightOnOpening) {
  // Booklet with 2 pages per sheet: the page shows 2-up, and the booklet goes with its box.
  RunSheet(
      [](DRIVER_DEVMODE& dm) {
        dm.dmPrivate.Booklet = 1;
        dm.dmPrivate.PagesPerSheet = 2;
        dm.dmPublic.dmDuplex = DMDUP_MANUAL;
      },
      [&](Robot& sheet) {
        HWND page = ShowPage(sheet, kLayoutTab);
        EXPECT_EQ(Text(page, IDC_PAGES_PER_SHEET), u"2页");
        EXPECT_FALSE(Checked(page, IDC_BOOKLET));
        EXPECT_FALSE(Enabled(page, IDC_BOOKLET));
        EXPECT_EQ(LiveDevmode(page)->dmPrivate.Booklet, 0u);
        winplat::user::testing::ClearRecords();
        // Leaving the page runs its checks. The device mode was put right on opening, so no
        // message appears.
        ShowPage(sheet, kBasicTab);
        EXPECT_TRUE(Messages().empty());
      });
  // 2 pages per sheet scaled: the merge has already put the scale back to 100, so the page
  // opens without a conflict to tell.
  winplat::user::testing::ClearRecords();
  RunSheet(
      [](DRIVER_DEVMODE& dm) {
        dm.dmPrivate.PagesPerSheet = 2;
        dm.dmPublic.dmScale = 150;
      },
      [&](Robot& sheet) {
        HWND page = ShowPage(sheet, kLayoutTab);
        EXPECT_TRUE(Messages().empty());
        ExpectScale(page, 100, 100);
        EXPECT_FALSE(Enabled(page, IDC_SCALE));
      });
}

// 9-up with borders: the small pages' own cell lines run along the drawn dividers (one pixel
// either side), not a few pixels beside them.
TEST_F(LayoutPage, NineUpCellLinesMeetTheDividers) {
  const uint32_t kCellLine = 0xC8C8C8;
  for (short orientation : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE}) {
    SCOPED_TRACE(orientation);
    RunSheet(
        [&](DRIVER_DEVMODE& dm) {
          dm.dmPublic.dmOrientation = orientation;
          dm.dmPrivate.PagesPerSheet = 9;
          dm.dmPrivate.BorderStyle = 1;
        },
        [&](Robot& sheet) {
          HWND page = ShowPage(sheet, kLayoutTab);
          winplat::user::testing::Image image;
          ASSERT_TRUE(sheet.Render(&image));
          // PreviewOrigin gives the preview's offset within the sheet's image; the positions below
          // are relative to it.
          POINT o = PreviewOrigin(sheet.Window(), page);
          // A4: the drawn page is 64 x 90 pixels, or 90 x 64 turned.
          const int w = orientation == DMORIENT_PORTRAIT ? 64 : 90, h = orientation == DMORIENT_PORTRAIT ? 90 : 64;
          // Portrait, worked: w = 64, so x0 = 75 - 32 + 3 = 46 and width = 56. The columns are 75
          // ∓ 9, giving 66 and 84. h = 90, so y0 = 33, height = 82, and the rows are 75 ∓ 13,
          // giving 62 and 88.
          const int x0 = 75 - w / 2 + 3, y0 = 75 - h / 2 + 3, width = w - 8, height = h - 8;
          const int columns[] = {75 - width / 6, 75 + width / 6}, rows[] = {75 - height / 6, 75 + height / 6};
          // The dividers are black, sampled 5 pixels into the inner rectangle.
          for (int x : columns) EXPECT_EQ(image.At(o.x + x, o.y + y0 + 5), 0u) << "divider at x " << x;
          for (int y : rows) EXPECT_EQ(image.At(o.x + x0 + 5, o.y + y), 0u) << "divider at y " << y;
          // A cell line: a column (row) of the inner rectangle mostly in the cells' frame grey.
          auto lineAt = [&](bool vertical, int at) {
            int grey = 0, span = vertical ? height : width;
            for (int k = 1; k < span; ++k)
              grey += (vertical ? image.At(o.x + at, o.y + y0 + k) : image.At(o.x + x0 + k, o.y + at)) == kCellLine;
            // A line counts when more than half of its pixels along the span are the cell grey.
            return grey * 2 > span;
          };
          for (int x : columns)
            for (int d : {-4, -3, -2, 2, 3, 4}) EXPECT_FALSE(lineAt(true, x + d)) << "cell line at x " << x + d;
          for (int y : rows)
            for (int d : {-4, -3, -2, 2, 3, 4}) EXPECT_FALSE(lineAt(false, y + d)) << "cell line at y " << y + d;
          // Cell lines must lie on both sides of each divider, one pixel away.
          for (int x : columns) EXPECT_TRUE(lineAt(true, x - 1) && lineAt(true, x + 1)) << x;
          for (int y : rows) EXPECT_TRUE(lineAt(false, y - 1) && lineAt(false, y + 1)) << y;
        });
  }
}

TEST_F(LayoutPage, BorderAndOrderAreStoredWithoutMarkingThePreset) {
  RunSheet([](DRIVER_DEVMODE& dm) { dm.dmPrivate.PagesPerSheet = 4; },
           [&](Robot& sheet) {
             HWND page = ShowPage(sheet, kLayoutTab);
             Robot p(page);
             std::u16string before = Text(page, IDC_PRESET_COMBO);
             ASSERT_TRUE(p.Select(IDC_BORDER, u"虚线"));
             ASSERT_TRUE(p.Select(IDC_PAGE_ORDER, u"向左再向下"));
             DRIVER_DEVMODE* dm = LiveDevmode(page);
             // The dashed entry stores 2 and the left-then-down entry stores 3, and the preset
             // text is left as it was.
             EXPECT_EQ(dm->dmPrivate.BorderStyle, 2u);
             EXPECT_EQ(dm->dmPrivate.PageOrder, 3u);
             EXPECT_EQ(Text(page, IDC_PRESET_COMBO), before);
             p.Click(IDC_MIRROR);
             EXPECT_EQ(dm->dmPrivate.Mirror, 1u);
             // Unlike border and order, the mirror box marks the preset combo.
             EXPECT_EQ(Text(page, IDC_PRESET_COMBO), ResourceString(1238));
           });
}

TEST_F(LayoutPage, OkGivesBackTheEffects) {
  DRIVER_DEVMODE out{};
  RunSheet(nullptr,
           [&](Robot& sheet) {
             HWND page = ShowPage(sheet, kLayoutTab);
             Robot p(page);
             for (int id : {IDC_INVERT, IDC_ECONOMY, IDC_MIRROR, IDC_ROTATE180}) p.Click(id);
             ASSERT_TRUE(p.Select(IDC_PAGES_PER_SHEET, u"4页"));
             ASSERT_TRUE(p.Select(IDC_PAGE_ORDER, u"向下再向右"));
             ASSERT_TRUE(p.Select(IDC_BORDER, u"实线"));
           },
           IDOK, &out);
  // OK hands back the working device mode through out, with every effect and list choice made on
  // the page.
  EXPECT_EQ(out.dmPrivate.Invert, 1u);
  EXPECT_EQ(out.dmPrivate.Economy, 1u);
  EXPECT_EQ(out.dmPrivate.Mirror, 1u);
  EXPECT_EQ(out.dmPrivate.Rotate180, 1u);
  EXPECT_EQ(out.dmPrivate.PagesPerSheet, 4u);
  EXPECT_EQ(out.dmPrivate.PageOrder, 2u);
  EXPECT_EQ(out.dmPrivate.BorderStyle, 1u);
}

}  // namespace
