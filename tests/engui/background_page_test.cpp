// The Background page and the watermark editor driven as a person does: what they show for
// a device mode and a list file, what each control changes, what leaving the page stores,
// the editor's refusals, and the page and editor as pictures.
#include <rvpng/png_writer.h>
#include <winplat/text/text.h>

#include "background_fixture.h"

using namespace enguitest;

namespace {


void WritePicture(const Robot& robot, const std::string& file) {
  winplat::user::testing::Image image;
  ASSERT_TRUE(robot.Render(&image));
  rvpng::RgbImage png{static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height), image.pixels.data(),
                      static_cast<size_t>(image.width)};
  std::string error;
  EXPECT_TRUE(rvpng::Write((rvtest::BuildDir() / file).string(), png, &error)) << error;
}

// Pixels of this colour inside a control, in a picture of its top-level window.
int PixelsOf(HWND control, uint32_t colour, const winplat::user::testing::Image& image) {
  HWND top = GetAncestor(control, GA_ROOT);
  RECT frame, rc;
  GetWindowRect(top, &frame);
  GetWindowRect(control, &rc);
  int n = 0;
  for (int y = rc.top - frame.top; y < rc.bottom - frame.top; ++y)
    for (int x = rc.left - frame.left; x < rc.right - frame.left; ++x) n += image.At(x, y) == colour;
  return n;
}

class BackgroundPage : public BackgroundTest {
 protected:
  void SetWatermarkOf(const char16_t* name, const char16_t* text, WORD grey) {
    DEVMODE_WATERMARK& b = Private().Watermark;
    CopyStringZeroFill(b.WatermarkName, name, WATERMARK_CHARS);
    CopyStringZeroFill(b.WatermarkText, text, WATERMARK_CHARS);
    CopyStringZeroFill(b.WatermarkFace, u"Arial", WATERMARK_CHARS);
    b.WatermarkDensity = grey;
    b.WatermarkSize = 48;
    b.WatermarkStyle = 1;
    b.WatermarkAngle = 30;
  }
  // The next editor: the text typed over what it shows, then OK or Cancel.
  static void EditorTypes(Robot& page, std::u16string text, bool ok) {
    page.OnNextDialog([text, ok](Robot& editor) {
      SetDlgItemTextW(editor.Window(), IDC_WM_TEXT, text.c_str());
      editor.Click(ok ? IDOK : IDCANCEL);
    });
  }
};

TEST_F(BackgroundPage, TheDeviceModesChoiceIsShownAndTheChoiceIsStoredOnLeaving) {
  WriteListFile(ListOf({"Confidential", "Draft"}));
  SetWatermarkOf(u"Draft", u"Draft", 40);
  Private().BackgroundKind = 0;
  Private().WatermarkPages = 2;
  std::u16string overlay = MakeDriverFile(u"overlay.bmp", std::vector<uint8_t>{'B', 'M'});
  OpenPage([&](Robot& sheet, Robot& p) {
    HWND page = p.Window();
    EXPECT_EQ(ListNames(page), (std::vector<std::u16string>{u"(无)", u"Confidential", u"Draft"}));
    EXPECT_EQ(Selected(page, IDC_WATERMARK_LIST), 2);
    EXPECT_TRUE(Enabled(page, IDC_WATERMARK_EDIT) && Enabled(page, IDC_WATERMARK_REMOVE));
    EXPECT_EQ(IsDlgButtonChecked(page, IDC_FIRST_PAGE_ONLY), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(page, IDC_TEXT_WATERMARK), BST_CHECKED);
    EXPECT_FALSE(Enabled(page, IDC_OVERLAY_LIST) || Enabled(page, IDC_OVERLAY_SPECIFY) || Enabled(page, IDC_OVERLAY_DELETE));
    winplat::user::testing::Image image;
    ASSERT_TRUE(sheet.Render(&image));
    // Draft at 40 per cent grey: red, green and blue 153.
    EXPECT_GT(PixelsOf(GetDlgItem(page, IDC_WATERMARK_PREVIEW), 0x999999, image), 20);
    WritePicture(sheet, "background_page.png");

    // Bitmap: the watermark goes back to "(none)", an overlay file is chosen.
    ASSERT_TRUE(p.Click(IDC_BITMAP_OVERLAY));
    EXPECT_EQ(Selected(page, IDC_WATERMARK_LIST), 0);
    EXPECT_FALSE(Enabled(page, IDC_WATERMARK_LIST) || Enabled(page, IDC_WATERMARK_NEW) || Enabled(page, IDC_WATERMARK_EDIT));
    EXPECT_TRUE(Enabled(page, IDC_OVERLAY_LIST) && Enabled(page, IDC_OVERLAY_SPECIFY));
    EXPECT_FALSE(Enabled(page, IDC_OVERLAY_DELETE));
    EXPECT_EQ(Private().BackgroundKind, 1u);
    p.AnswerNextOpenFile(u"overlay.bmp");
    ASSERT_TRUE(p.Click(IDC_OVERLAY_SPECIFY));
    EXPECT_EQ(Selected(page, IDC_OVERLAY_LIST), 1);
    EXPECT_TRUE(Enabled(page, IDC_OVERLAY_DELETE));
    WritePicture(sheet, "background_page_bitmap.png");
    sheet.Click(IDOK);
  });
  auto dialogs = winplat::user::testing::OpenFileDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].folder, folder_);
  ASSERT_EQ(dialogs[0].filters.size(), 1u);
  EXPECT_EQ(dialogs[0].filters[0], std::make_pair(std::u16string(u"BMP File"), std::u16string(u"*.BMP")));
  EXPECT_EQ(dialogs[0].flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT |
                                                 OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_LONGNAMES));
  EXPECT_EQ(Private().Watermark.WatermarkName[0], 0);
  EXPECT_EQ(Private().Watermark.WatermarkText[0], 0);
  EXPECT_EQ(std::u16string(Private().OverlayPath), overlay);
  WCHAR title[80] = {};
  GetPrivateProfileStringW(u"OverlayItem1", u"Name", u"", title, 80, listFile_);
  EXPECT_EQ(std::u16string(title), u"overlay.bmp");

  // Back to Text: the overlay goes back to "(none)" and Draft is chosen again.
  OpenPage([&](Robot& sheet, Robot& p) {
    HWND page = p.Window();
    EXPECT_EQ(Selected(page, IDC_OVERLAY_LIST), 1);
    EXPECT_EQ(Selected(page, IDC_WATERMARK_LIST), 0);
    ASSERT_TRUE(p.Click(IDC_TEXT_WATERMARK));
    EXPECT_EQ(Selected(page, IDC_OVERLAY_LIST), 0);
    EXPECT_FALSE(Enabled(page, IDC_WATERMARK_EDIT));
    ASSERT_TRUE(p.Select(IDC_WATERMARK_LIST, u"Draft"));
    EXPECT_TRUE(Enabled(page, IDC_WATERMARK_EDIT) && Enabled(page, IDC_WATERMARK_REMOVE));
    sheet.Click(IDOK);
  });
  EXPECT_EQ(Private().BackgroundKind, 0u);
  EXPECT_EQ(Private().OverlayPath[0], 0);
  EXPECT_EQ(std::u16string(Private().Watermark.WatermarkName), u"Draft");
  EXPECT_EQ(Private().Watermark.WatermarkDensity, 40);
  EXPECT_EQ(Private().Watermark.WatermarkSize, 48);
  EXPECT_EQ(Private().Watermark.WatermarkAngle, 30);
}

TEST_F(BackgroundPage, TheFirstEntryAndTheOverlayAreFoundByTheirItemsNotTheirPlaces) {
  // Two overlays of one title in different folders: the device mode's path picks the second.
  WriteListFile(ListOf({"Draft"}) +
                "[OverlayFiles]\r\nNumberOfItems=3\r\n"
                "[OverlayItem1]\r\nName=logo.bmp\r\nFullPathName=C:\\A\\logo.bmp\r\n"
                "[OverlayItem2]\r\nName=logo.bmp\r\nFullPathName=C:\\B\\logo.bmp\r\n");
  CopyStringZeroFill(Private().OverlayPath, u"C:\\B\\logo.bmp", MAX_PATH);
  Private().BackgroundKind = 1;
  OpenPage([&](Robot& sheet, Robot& p) {
    HWND page = p.Window();
    EXPECT_EQ(Selected(page, IDC_OVERLAY_LIST), 2);
    ASSERT_TRUE(p.Click(IDC_TEXT_WATERMARK));
    // "!mark" sorts before "(none)": the first place holds an item that can be edited.
    EditorTypes(p, u"!mark", true);
    ASSERT_TRUE(p.Click(IDC_WATERMARK_NEW));
    EXPECT_EQ(ListNames(page), (std::vector<std::u16string>{u"!mark", u"(无)", u"Draft"}));
    ASSERT_TRUE(p.Select(IDC_WATERMARK_LIST, u"(无)"));
    EXPECT_FALSE(Enabled(page, IDC_WATERMARK_EDIT) || Enabled(page, IDC_WATERMARK_REMOVE));
    ASSERT_TRUE(p.Select(IDC_WATERMARK_LIST, u"!mark"));
    EXPECT_TRUE(Enabled(page, IDC_WATERMARK_EDIT) && Enabled(page, IDC_WATERMARK_REMOVE));
    // Bitmap selects "(none)", not what happens to sort first.
    ASSERT_TRUE(p.Click(IDC_BITMAP_OVERLAY));
    EXPECT_EQ(Selected(page, IDC_WATERMARK_LIST), 0);
    ASSERT_TRUE(p.Click(IDC_TEXT_WATERMARK));
    ASSERT_TRUE(p.Select(IDC_WATERMARK_LIST, u"!mark"));
    sheet.Click(IDOK);
  });
  EXPECT_EQ(std::u16string(Private().Watermark.WatermarkName), u"!mark");
}

TEST_F(BackgroundPage, RemovingAnItemRenumbersTheSectionsWhenThePageIsLeft) {
  WriteListFile(ListOf({"A", "B", "C"}));
  OpenPage([&](Robot& sheet, Robot& p) {
    HWND page = p.Window();
    ASSERT_TRUE(p.Select(IDC_WATERMARK_LIST, u"B"));
    ASSERT_TRUE(p.Click(IDC_WATERMARK_REMOVE));
    EXPECT_EQ(ListNames(page), (std::vector<std::u16string>{u"(无)", u"A", u"C"}));
    EXPECT_EQ(Selected(page, IDC_WATERMARK_LIST), 0);
    EXPECT_FALSE(Enabled(page, IDC_WATERMARK_EDIT) || Enabled(page, IDC_WATERMARK_REMOVE));
    // The preview shows what is selected.
    EXPECT_EQ(std::u16string(state_.EditedWatermark.Name), u"(无)");
    sheet.Click(IDOK);
  });
  EXPECT_EQ(GetPrivateProfileIntW(u"Watermarks", u"NumberOfItems", 0, listFile_), 3u);
  auto name = [&](const char16_t* section) {
    WCHAR text[32] = {};
    GetPrivateProfileStringW(section, u"Name", u"", text, 32, listFile_);
    return std::u16string(text);
  };
  EXPECT_EQ(name(u"Item1"), u"A");
  EXPECT_EQ(name(u"Item2"), u"C");
  EXPECT_EQ(name(u"Item3"), u"C");  // left over, beyond the count
}

TEST_F(BackgroundPage, NewIsOfferedOnlyWhileASlotIsFree) {
  std::vector<std::string> names;
  for (int i = 1; i <= 19; ++i) {
    std::string name = "W";
    name += std::to_string(i / 10);
    name += std::to_string(i % 10);
    names.push_back(name);
  }
  WriteListFile(ListOf(names));
  OpenPage([&](Robot& sheet, Robot& p) {
    HWND page = p.Window();
    EXPECT_EQ(ListNames(page).size(), 20u);
    EXPECT_FALSE(Enabled(page, IDC_WATERMARK_NEW));
    // Choosing Text again does not offer New for a full list.
    ASSERT_TRUE(p.Click(IDC_BITMAP_OVERLAY));
    ASSERT_TRUE(p.Click(IDC_TEXT_WATERMARK));
    EXPECT_FALSE(Enabled(page, IDC_WATERMARK_NEW));
    ASSERT_TRUE(p.Select(IDC_WATERMARK_LIST, u"W05"));
    ASSERT_TRUE(p.Click(IDC_WATERMARK_REMOVE));
    EXPECT_TRUE(Enabled(page, IDC_WATERMARK_NEW));
    EditorTypes(p, u"W20", true);
    ASSERT_TRUE(p.Click(IDC_WATERMARK_NEW));
    EXPECT_EQ(ListNames(page).size(), 20u);
    EXPECT_EQ(ListNames(page).back(), u"W20");
    EXPECT_FALSE(Enabled(page, IDC_WATERMARK_NEW));
    sheet.Click(IDOK);
  });
  EXPECT_EQ(GetPrivateProfileIntW(u"Watermarks", u"NumberOfItems", 0, listFile_), 20u);
}

TEST_F(BackgroundPage, TheEditorRefusesAnEmptyTextAndClampsTheSizeOnOk) {
  WriteListFile(ListOf({"Alpha", "Mid"}));
  const std::u16string factory(ui_.UiWorkDevMode.dmPrivate.PresetName);
  OpenPage([&](Robot& sheet, Robot& p) {
    HWND page = p.Window();
    p.OnNextDialog([&](Robot& editor) {
      HWND e = editor.Window();
      // A new watermark starts from "(none)": density "淡" is shown, its grey stays 25.
      EXPECT_EQ(SendDlgItemMessageW(e, IDC_WM_DENSITY, CB_GETCURSEL, 0, 0), 1);
      EXPECT_EQ(state_.EditedWatermark.GreyPercent, 25);
      EXPECT_GT(SendDlgItemMessageW(e, IDC_WM_FONT, CB_GETCOUNT, 0, 0), 0);
      EXPECT_EQ(SendDlgItemMessageW(e, IDC_WM_STYLE, CB_GETCURSEL, 0, 0), 0);
      EXPECT_EQ(GetDlgItemInt(e, IDC_WM_SIZE, nullptr, FALSE), 72u);
      EXPECT_EQ(GetDlgItemInt(e, IDC_WM_ANGLE, nullptr, FALSE), 45u);
      // A line break cannot be part of a name, which is a line of the list file; "(无)" is
      // the name of no watermark.
      const char16_t* refusals[] = {u"", u" lead", u"\tx", u"two\nlines", u"CR\rhere", u"(无)"};
      for (const char16_t* refused : refusals) {
        SetDlgItemTextW(e, IDC_WM_TEXT, refused);
        editor.Click(IDOK);
        EXPECT_TRUE(IsWindowVisible(e)) << winplat::ToUtf8(refused);
      }
      auto boxes = editor.MessageBoxes();
      ASSERT_EQ(boxes.size(), std::size(refusals));
      EXPECT_EQ(boxes[0].text, u"水印编辑区不能为空.");
      EXPECT_EQ(boxes[0].caption, u"水印");
      EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONWARNING));
      SetDlgItemTextW(e, IDC_WM_TEXT, u"Stamp");
      WritePicture(editor, "watermark_editor.png");
      // A size below the least, confirmed with Enter without leaving the field.
      SetFocus(GetDlgItem(e, IDC_WM_SIZE));
      SetDlgItemTextW(e, IDC_WM_SIZE, u"5");
      EXPECT_EQ(state_.EditedWatermark.PointSize, 5);
      SetDlgItemTextW(e, IDC_WM_ANGLE, u"400");  // an angle is clamped as it is typed
      EXPECT_EQ(state_.EditedWatermark.Angle, 360);
      editor.PressEnter();
    });
    ASSERT_TRUE(p.Click(IDC_WATERMARK_NEW));
    ASSERT_TRUE(p.Select(IDC_WATERMARK_LIST, u"Stamp"));
    int slot = Selected(page, IDC_WATERMARK_LIST);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(WatermarkList[slot].PointSize, 12);
    EXPECT_EQ(WatermarkList[slot].GreyPercent, 25);
    EXPECT_EQ(std::u16string(WatermarkList[slot].Text), u"Stamp");

    // Edit renames an item after its new text; it moves to its sorted place.
    ASSERT_TRUE(p.Select(IDC_WATERMARK_LIST, u"Alpha"));
    EditorTypes(p, u"Zulu", true);
    ASSERT_TRUE(p.Click(IDC_WATERMARK_EDIT));
    EXPECT_EQ(ListNames(page), (std::vector<std::u16string>{u"(无)", u"Mid", u"Stamp", u"Zulu"}));
    EXPECT_EQ(Selected(page, IDC_WATERMARK_LIST), 1);
    EXPECT_EQ(std::u16string(WatermarkList[1].Name), u"Zulu");
    sheet.Click(IDCANCEL);
  });
}

TEST_F(BackgroundPage, NewFollowedByCancelChangesNothingButCountsAsAChange) {
  WriteListFile(ListOf({"Alpha"}));
  OpenPage([&](Robot& sheet, Robot& p) {
    HWND page = p.Window();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet.Window(), IDC_PSAPPLYNOW)));
    EditorTypes(p, u"Never", false);
    ASSERT_TRUE(p.Click(IDC_WATERMARK_NEW));
    EXPECT_EQ(ListNames(page), (std::vector<std::u16string>{u"(无)", u"Alpha"}));
    EXPECT_EQ(std::u16string(state_.EditedWatermark.Name), u"Watermark");
    EXPECT_EQ(state_.EditedWatermark.Text[0], 0);
    EXPECT_EQ(state_.WatermarkIsNew, 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet.Window(), IDC_PSAPPLYNOW)));
    sheet.Click(IDCANCEL);
  });
  EXPECT_EQ(WatermarkCount, 2);
}

// A system colour as the pictures hold it (0xRRGGBB).
uint32_t PictureColour(int index) {
  COLORREF c = GetSysColor(index);
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// Pixels of this colour in a rectangle given in screen coordinates.
int PixelsIn(HWND top, const RECT& screen, uint32_t colour, const winplat::user::testing::Image& image) {
  RECT frame;
  GetWindowRect(top, &frame);
  int n = 0;
  for (long y = screen.top - frame.top; y < screen.bottom - frame.top; ++y)
    for (long x = screen.left - frame.left; x < screen.right - frame.left; ++x) n += image.At(x, y) == colour;
  return n;
}

// With 19 watermarks the list scrolls: its scroll bar is drawn, the chosen item is scrolled
// into view and highlighted, and a short list shows no bar.
TEST_F(BackgroundPage, ALongListScrollsToItsSelectionAndDrawsItsScrollBar) {
  std::vector<std::string> names;
  for (int i = 1; i <= 19; ++i) names.push_back(std::string("H") + char('0' + i / 10) + char('0' + i % 10));
  names.back() = "H19 with a name of 31 letters!!";  // the longest name, drawn cut at the list's edge
  WriteListFile(ListOf(names));
  SetWatermarkOf(u"H15", u"H15", 40);
  OpenPage([&](Robot& sheet, Robot& p) {
    HWND page = p.Window();
    HWND list = GetDlgItem(page, IDC_WATERMARK_LIST);
    int selected = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    ASSERT_EQ(ListNames(page)[static_cast<size_t>(selected)], u"H15");
    RECT client;
    GetClientRect(list, &client);
    int rows = client.bottom / static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    EXPECT_LE(top, selected);
    EXPECT_LT(selected, top + rows);
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
    EXPECT_EQ(info.nMax, 19);
    EXPECT_EQ(info.nPos, top);
    EXPECT_EQ(info.nPage, static_cast<UINT>(rows));

    winplat::user::testing::Image image;
    ASSERT_TRUE(sheet.Render(&image));
    WritePicture(sheet, "background_page_19_items.png");
    RECT box, inside = client;
    GetWindowRect(list, &box);
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&inside), 2);
    // The bar right of the items: its arrows drawn in the text colour.
    RECT bar{inside.right, inside.top, box.right - 2, inside.bottom};
    EXPECT_GT(bar.right - bar.left, 10);
    EXPECT_GT(PixelsIn(sheet.Window(), bar, PictureColour(COLOR_BTNTEXT), image), 10);
    EXPECT_GT(PixelsIn(sheet.Window(), inside, PictureColour(COLOR_HIGHLIGHT), image), 50);
    // The editor with the longest name and text.
    ASSERT_TRUE(p.Select(IDC_WATERMARK_LIST, u"H19 with a name of 31 letters!!"));
    p.OnNextDialog([&](Robot& editor) {
      WritePicture(editor, "watermark_editor_long_text.png");
      editor.Click(IDCANCEL);
    });
    ASSERT_TRUE(p.Click(IDC_WATERMARK_EDIT));
    WritePicture(sheet, "background_page_long_name.png");
    // The scroll bar moves the items.
    SendMessageW(list, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
    SendMessageW(list, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 20 - rows);
    sheet.Click(IDCANCEL);
  });
  WriteListFile(ListOf({"A"}));
  OpenPage([&](Robot& sheet, Robot& p) {
    HWND list = GetDlgItem(p.Window(), IDC_WATERMARK_LIST);
    EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) << "two items fit";
    sheet.Click(IDCANCEL);
  });
}

// Each label of the editor shows its whole text in the dialog's font.
TEST_F(BackgroundPage, TheEditorsLabelsShowTheirWholeText) {
  OpenPage([&](Robot& sheet, Robot& p) {
    p.OnNextDialog([&](Robot& editor) {
      HWND e = editor.Window();
      RECT units{0, 0, 4, 8};
      MapDialogRect(e, &units);
      for (int id : {IDC_WM_TEXT_LABEL, IDC_WM_FONT_LABEL, IDC_WM_STYLE_LABEL, IDC_WM_SIZE_LABEL, IDC_WM_ANGLE_LABEL,
                     IDC_WM_DENSITY_LABEL}) {
        HWND label = GetDlgItem(e, id);
        WCHAR text[64] = {};
        GetWindowTextW(label, text, 64);
        HDC dc = GetDC(label);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
        SIZE extent{};
        GetTextExtentPoint32W(dc, text, lstrlenW(text), &extent);
        SelectObject(dc, old);
        ReleaseDC(label, dc);
        RECT rc;
        GetClientRect(label, &rc);
        EXPECT_LE(extent.cx, rc.right) << winplat::ToUtf8(text) << ": base units " << units.right << " x " << units.bottom;
      }
      editor.Click(IDCANCEL);
    });
    ASSERT_TRUE(p.Click(IDC_WATERMARK_NEW));
    sheet.Click(IDCANCEL);
  });
}

TEST_F(BackgroundPage, TheFirstPageOnlyBoxWritesTwoOrOne) {
  Private().WatermarkPages = 0;
  OpenPage([&](Robot& sheet, Robot& p) {
    EXPECT_EQ(IsDlgButtonChecked(p.Window(), IDC_FIRST_PAGE_ONLY), BST_UNCHECKED);
    ASSERT_TRUE(p.Click(IDC_FIRST_PAGE_ONLY));
    EXPECT_EQ(Private().WatermarkPages, 2u);
    ASSERT_TRUE(p.Click(IDC_FIRST_PAGE_ONLY));
    EXPECT_EQ(Private().WatermarkPages, 1u);
    sheet.Click(IDCANCEL);
  });
}

}  // namespace
