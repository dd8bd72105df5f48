// The Paper page: its choices against the settings-conflict checks, the device-mode fields
// it writes, leaving the page, the size text and the source picture.
#include <functional>

#include "paper_fixture.h"

using namespace enguitest;
using win::test::Robot;

namespace {

[[maybe_unused]] const char16_t* const kManual = u"手动纸盒";
const char16_t* const kAuto = u"自动选择";
const char16_t* const kMain = u"主纸盒";
const char16_t* const kTransparency = u"透明胶片";

// Each case edits an A4 default device mode, makes one choice, then checks the boxes raised, the
// three combo selections, the manual duplex box and the stored fields. In "8K on the main tray"
// the mode starts with source 14; choosing 8K raises 2020, selects size entry 11 and source entry
// 1, and stores paper 264 with source 4, so the page moves the source rather than refuse the size.
// In "Legal on the automatic source" no box appears, source 7 stays and paper 5 is stored.
TEST_F(PaperPageTest, ChoicesAgainstTheConflictChecks) {
  struct Case {
    const char* name;
    std::function<void(DEVMODEW&, DEVMODE_PRIV&)> start;
    std::function<void(Robot&)> act;
    std::vector<UINT> messages;
    int size, source, media;  // list entries afterwards
    bool duplexChecked;
    short paper, defaultSource;
    DWORD mediaType;
    short duplex;
  } cases[] = {
      {"8K on the main tray", [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 14; },
       [](Robot& r) { r.Select(IDC_PAPER_SIZE, u"8K"); }, {2020}, 11, 1, 0, false, 264, 4, 1, 0},
      {"A5 with booklet", [](DEVMODEW& d, DEVMODE_PRIV& p) { p.Booklet = 1, d.dmDuplex = 5, d.dmDefaultSource = 4; },
       [](Robot& r) { r.Select(IDC_PAPER_SIZE, u"A5"); }, {2019}, 1, 1, 0, true, 9, 4, 1, 5},
      {"postcard on the automatic source", [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 7; },
       [](Robot& r) { r.Select(IDC_PAPER_SIZE, u"明信片"); }, {2020}, 7, 1, 0, false, 43, 4, 1, 0},
      {"Legal on the automatic source", [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 7; },
       [](Robot& r) { r.Select(IDC_PAPER_SIZE, u"Legal"); }, {}, 2, 0, 0, false, 5, 7, 1, 0},
      {"manual duplex on the manual tray", [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 4; },
       [](Robot& r) { r.Click(IDC_MANUAL_DUPLEX); }, {}, 1, 1, 0, true, 9, 4, 1, 5},
      {"manual duplex on the automatic source", [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 7; },
       [](Robot& r) { r.Click(IDC_MANUAL_DUPLEX); }, {2028}, 1, 0, 0, false, 9, 7, 1, 0},
      {"manual duplex with a poster", [](DEVMODEW& d, DEVMODE_PRIV& p) { d.dmDefaultSource = 4, p.Poster = 1; },
       [](Robot& r) { r.Click(IDC_MANUAL_DUPLEX); }, {2022}, 1, 1, 0, false, 9, 4, 1, 0},
      {"manual duplex cleared with booklet", [](DEVMODEW& d, DEVMODE_PRIV& p) { p.Booklet = 1, d.dmDuplex = 5, d.dmDefaultSource = 4; },
       [](Robot& r) { r.Click(IDC_MANUAL_DUPLEX); }, {2023}, 1, 1, 0, true, 9, 4, 1, 5},
      {"transparency with manual duplex", [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDuplex = 5, d.dmDefaultSource = 4; },
       [](Robot& r) { r.Select(IDC_MEDIA_TYPE, kTransparency); }, {2025}, 1, 1, 0, true, 9, 4, 1, 5},
      {"transparency with manual duplex on the main tray", [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDuplex = 5, d.dmDefaultSource = 14; },
       [](Robot& r) { r.Select(IDC_MEDIA_TYPE, kTransparency); }, {2026, 2025}, 1, 1, 0, true, 9, 4, 1, 5},
      {"transparency on the manual tray", [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 4; },
       [](Robot& r) { r.Select(IDC_MEDIA_TYPE, kTransparency); }, {}, 1, 1, 2, false, 9, 4, 2, 0},
      {"main tray with thick paper", [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 4, d.dmMediaType = 257; },
       [](Robot& r) { r.Select(IDC_PAPER_SOURCE, kMain); }, {2026}, 1, 1, 1, false, 9, 4, 257, 0},
      {"automatic source with manual duplex", [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 4, d.dmDuplex = 5; },
       [](Robot& r) { r.Select(IDC_PAPER_SOURCE, kAuto); }, {2028}, 1, 1, 0, true, 9, 4, 1, 5},
      {"main tray with A3", [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 4, d.dmPaperSize = 8; },
       [](Robot& r) { r.Select(IDC_PAPER_SOURCE, kMain); }, {}, 6, 2, 0, false, 8, 14, 1, 0},
  };
  // The working mode is reset for every case so no case inherits another's changes, and the page
  // is made after `start` so it is filled from the edited mode.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetDefaultDevmode(&ui_.UiWorkDevMode, u"Hadrel RV4400");
    Public().dmPaperSize = 9;
    c.start(Public(), Private());
    CreatePage();
    // Cleared after creation so that boxes raised while the page fills do not count against the
    // case.
    winplat::user::testing::ClearRecords();
    Robot robot(page_);
    c.act(robot);
    // The order counts: the transparency case on the main tray expects 2026 before 2025.
    EXPECT_EQ(MessageTexts(), c.messages);
    EXPECT_EQ(Entry(IDC_PAPER_SIZE), c.size);
    EXPECT_EQ(Entry(IDC_PAPER_SOURCE), c.source);
    EXPECT_EQ(Entry(IDC_MEDIA_TYPE), c.media);
    EXPECT_EQ(IsDlgButtonChecked(page_, IDC_MANUAL_DUPLEX) == BST_CHECKED, c.duplexChecked);
    EXPECT_EQ(Public().dmPaperSize, c.paper);
    EXPECT_EQ(Public().dmDefaultSource, c.defaultSource);
    EXPECT_EQ(Public().dmMediaType, c.mediaType);
    EXPECT_EQ(Public().dmDuplex, c.duplex);
  }
}

// The flags are swapped so that a reader of the mode would go by the name; choosing Legal must set
// DM_PAPERSIZE, clear DM_FORMNAME and empty the name.
TEST_F(PaperPageTest, AStandardSizeIsStoredByItsIdWhateverTheDeviceModeNamedBefore) {
  // The caller's device mode named a form; the renderer must now go by the chosen id.
  Public().dmFields = (Public().dmFields | DM_FORMNAME) & ~DM_PAPERSIZE;
  CopyStringZeroFill(Public().dmFormName, u"Old form", CCHFORMNAME);
  Public().dmDefaultSource = 4;
  CreatePage();
  Robot(page_).Select(IDC_PAPER_SIZE, u"Legal");
  EXPECT_EQ(Public().dmPaperSize, DMPAPER_LEGAL);
  // 2159 by 3556 in 0.1 mm is 215.9 by 355.6 mm, the same figures as the size text.
  EXPECT_EQ(Public().dmPaperWidth, 2159);
  EXPECT_EQ(Public().dmPaperLength, 3556);
  EXPECT_EQ(Public().dmFormName[0], 0);
  EXPECT_TRUE(Public().dmFields & DM_PAPERSIZE);
  EXPECT_FALSE(Public().dmFields & DM_FORMNAME);
  EXPECT_EQ(Text(page_, IDC_PAPER_SIZE_TEXT), u" 215.9 x 355.6 mm");

  // What the renderer makes of the page's device mode: Legal, not the first row of the list.
  DRIVER_DEVMODE merged;
  // A fresh default mode merged with the page's public part and validated against the printer
  // shows what the renderer will use.
  SetDefaultDevmode(&merged, u"Hadrel RV4400");
  ASSERT_TRUE(MergeDevmode(&merged, &Public()));
  ValidatePaper(printer_, &merged);
  EXPECT_EQ(merged.dmPublic.dmPaperSize, DMPAPER_LEGAL);
}

// Widths are in 0.001 mm and the tenth is cut, not rounded: 148050 gives 148.0, 100099 gives
// 100.0, and the largest DWORD gives 4294967.2 with no overflow.
TEST_F(PaperPageTest, TheSizeTextIsInMillimetresWithOneDecimal) {
  struct Case {
    DWORD width, length;
    const char16_t* text;
  } cases[] = {{210000, 297000, u" 210.0 x 297.0 mm"}, {215900, 279400, u" 215.9 x 279.4 mm"},
               {100000, 148000, u" 100.0 x 148.0 mm"}, {100099, 148050, u" 100.0 x 148.0 mm"},
               {297000, 420000, u" 297.0 x 420.0 mm"}, {4294967295u, 4294967295u, u" 4294967.2 x 4294967.2 mm"}};
  for (const auto& c : cases) {
    WCHAR text[SIZE_TEXT_CHARS] = {};
    FormatPaperSizeText(text, c.width, c.length);
    EXPECT_EQ(std::u16string(text), c.text);
  }
}

TEST_F(PaperPageTest, LeavingThePageStoresItsChoicesAndStaysOnAConflict) {
  struct Case {
    const char* name;
    std::function<void(DEVMODEW&, DEVMODE_PRIV&)> start;
    std::vector<UINT> messages;
    LONG_PTR result;
  } cases[] = {
      {"no conflict", [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 4; }, {}, 0},
      {"booklet on A5", [](DEVMODEW& d, DEVMODE_PRIV& p) { d.dmPaperSize = 11, d.dmDefaultSource = 4, d.dmDuplex = 5, p.Booklet = 1; }, {2019}, 1},
      {"B5 on the main tray with thick paper", [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmPaperSize = 13, d.dmDefaultSource = 14, d.dmMediaType = 257; }, {2026}, 1},
      {"booklet without manual duplex", [](DEVMODEW& d, DEVMODE_PRIV& p) { d.dmDefaultSource = 4, p.Booklet = 1; }, {2023}, 1},
      {"manual duplex on the automatic source", [](DEVMODEW& d, DEVMODE_PRIV&) { d.dmDefaultSource = 7, d.dmDuplex = 5; }, {2028}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetDefaultDevmode(&ui_.UiWorkDevMode, u"Hadrel RV4400");
    c.start(Public(), Private());
    CreatePage();
    winplat::user::testing::ClearRecords();
    // PSN_KILLACTIVE is a negative constant, hence the cast; the page answers through
    // DWLP_MSGRESULT, where 1 keeps it active and 0 lets it go.
    NMHDR hdr{page_, 0, static_cast<UINT>(PSN_KILLACTIVE)};
    SendMessageW(page_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hdr));
    EXPECT_EQ(GetWindowLongPtrW(page_, DWLP_MSGRESULT), c.result);
    EXPECT_EQ(MessageTexts(), c.messages);
  }
}

TEST_F(PaperPageTest, TheDeviceModesCustomSizeIsShownAndStoredOnLeaving) {
  // Spooler order is Slip then Card; both land after FIRST_CUSTOM_ENTRY, at entries 13 and 14,
  // with slots 0 and 1.
  AddSpoolerForm(u"Slip", 1200, 2000);
  AddSpoolerForm(u"Card", 1500, 1800);
  // Here 266 selects the first custom form and 267 the second.
  Public().dmPaperSize = 267;  // Card
  Public().dmDefaultSource = 4;
  CreatePage();
  EXPECT_EQ(Names(page_, IDC_PAPER_SIZE, FIRST_CUSTOM_ENTRY), (std::vector<std::u16string>{u"Slip", u"Card"}));
  EXPECT_EQ(Entry(IDC_PAPER_SIZE), 14);
  EXPECT_EQ(state_.CustomForms.Selected, 1);
  EXPECT_EQ(Text(page_, IDC_PAPER_SIZE_TEXT), u" 150.0 x 180.0 mm");
  NMHDR hdr{page_, 0, static_cast<UINT>(PSN_KILLACTIVE)};
  // Leaving copies the selected custom form's size, 1500 by 1800 in 0.1 mm, and its name into the
  // mode.
  SendMessageW(page_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hdr));
  EXPECT_EQ(Public().dmPaperWidth, 1500);
  EXPECT_EQ(Public().dmPaperLength, 1800);
  EXPECT_EQ(std::u16string(Public().dmFormName), u"Card");

  // A preset naming a form the list does not hold shows A4; a listed one is found.
  Public().dmPaperSize = 300;
  // A refresh reads the mode again but keeps the list fetched at creation, so `enums` stays at 2.
  RefreshPaperPage(page_, &ui_);
  EXPECT_EQ(Entry(IDC_PAPER_SIZE), 1);
  Public().dmPaperSize = 266;
  RefreshPaperPage(page_, &ui_);
  EXPECT_EQ(Entry(IDC_PAPER_SIZE), 13);
  EXPECT_EQ(state_.CustomForms.Selected, 0);
  EXPECT_EQ(g_forms.enums, 2) << "a refresh fetches no forms";
}

TEST_F(PaperPageTest, AtMostTwentyFormsAreTaken) {
  // Twenty-three forms are offered and the first twenty taken; the Next links run 0 to 19 and end
  // at slot 19 with -1, which the loop checks over all CUSTOMFORM_SLOTS slots.
  for (int i = 0; i < 23; ++i) AddSpoolerForm(u"Form " + winplat::FromUtf8(std::to_string(i)), 1000 + i, 2000);
  CreatePage();
  auto names = Names(page_, IDC_PAPER_SIZE, FIRST_CUSTOM_ENTRY);
  ASSERT_EQ(names.size(), 20u);
  EXPECT_EQ(names.back(), u"Form 19");
  for (int i = 0; i < CUSTOMFORM_SLOTS; ++i) EXPECT_EQ(state_.CustomForms.Slots[i].Next, i == 19 ? -1 : i + 1);
}

TEST_F(PaperPageTest, TheSourcePictureFollowsTheSource) {
  struct Case {
    short source;
    UINT picture;
  } cases[] = {{4, 707}, {7, 714}, {14, 709}, {1, 0}, {15, 0}};
  for (const auto& c : cases) EXPECT_EQ(SourcePictureId(c.source), c.picture) << c.source;

  // Drawn with SRCAND over white, the manual tray's picture is the bitmap itself, stretched
  // onto the item.
  Public().dmDefaultSource = 4;
  CreatePage();
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  // A negative height makes a top-down 32-bit DIB the size of the item, so GetPixel rows match the
  // item's rows.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 125, -80, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(target, nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  // White first: with SRCAND the picture can only darken what is there.
  PatBlt(dc, 0, 0, 125, 80, WHITENESS);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = IDC_SOURCE_PICTURE;
  item.itemAction = ODA_DRAWENTIRE;
  item.hDC = dc;
  item.rcItem = {0, 0, 125, 80};
  SendMessageW(page_, WM_DRAWITEM, IDC_SOURCE_PICTURE, reinterpret_cast<LPARAM>(&item));
  int coloured = 0;
  // Every fourth pixel in each direction gives 32 by 20, 640 samples, of which more than 100 must
  // be non-white.
  for (int y = 0; y < 80; y += 4)
    for (int x = 0; x < 125; x += 4) coloured += GetPixel(dc, x, y) != RGB(255, 255, 255);
  EXPECT_GT(coloured, 100);
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 255, 255)) << "the corners are the page's";
  // Any other source draws nothing.
  PatBlt(dc, 0, 0, 125, 80, WHITENESS);
  // Only the mode changes, with no refresh; the draw finds nothing for source 1 and the centre
  // pixel stays white.
  Public().dmDefaultSource = 1;
  SendMessageW(page_, WM_DRAWITEM, IDC_SOURCE_PICTURE, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(GetPixel(dc, 62, 40), RGB(255, 255, 255));
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
}

}  // namespace
