// A dialog painted through GDI and written as a PNG under the build folder for a person to
// look at; the pixels are checked where the layout fixes them.
#include "user_fixture.h"
#include "user_test_ids.h"

#include <rvpng/png_writer.h>
#include <win/test_robot.h>
#include <winplat/user/message_box_render.h>
#include <winplat/user/user_window.h>

#include <cstring>

using namespace usertest;

namespace {

class Rendering : public UserTest {};

bool Dark(uint32_t rgb) {
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return (r * 30 + g * 59 + b * 11) / 100 < 160;
}

void WritePng(const winplat::user::testing::Image& img, const std::string& path) {
  rvpng::RgbImage image{static_cast<uint32_t>(img.width), static_cast<uint32_t>(img.height), img.pixels.data(),
                        static_cast<size_t>(img.width)};
  std::string error;
  EXPECT_TRUE(rvpng::Write(path, image, &error)) << error;
}

TEST_F(Rendering, TheSettingsDialogPaintsItsFrameAndControls) {
  HWND d = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_SETTINGS), nullptr, LogDialogProc, 0);
  ASSERT_TRUE(d);
  for (const char16_t* s : {u"Letter", u"A4", u"Legal"}) SendDlgItemMessageW(d, IDC_PAPER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendDlgItemMessageW(d, IDC_PAPER, CB_SETCURSEL, 0, 0);
  for (const char16_t* s : {u"Draft", u"Normal", u"Best"}) SendDlgItemMessageW(d, IDC_QUALITY, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendDlgItemMessageW(d, IDC_QUALITY, LB_SETCURSEL, 1, 0);
  SetDlgItemTextW(d, IDC_NAME, u"Office printer");
  CheckDlgButton(d, IDC_COLLATE, BST_CHECKED);
  CheckRadioButton(d, IDC_PORTRAIT, IDC_LANDSCAPE, IDC_PORTRAIT);
  SendDlgItemMessageW(d, IDC_PROGRESS, PBM_SETPOS, 60, 0);
  ShowWindow(d, SW_SHOW);
  win::test::Robot robot(d);
  winplat::user::testing::Image img;
  ASSERT_TRUE(robot.Render(&img));
  RECT wr;
  GetWindowRect(d, &wr);
  ASSERT_EQ(img.width, wr.right - wr.left);
  ASSERT_EQ(img.height, wr.bottom - wr.top);
  std::string path = (rvtest::BuildDir() / "user_settings_dialog.png").string();
  WritePng(img, path);

  // The caption bar is the active caption colour; the client area is the button face.
  EXPECT_EQ(img.At(img.width / 2, 8), 0x000080u);  // navy
  POINT face{2, 2};
  ClientToScreen(d, &face);
  EXPECT_EQ(img.At(face.x - wr.left, face.y - wr.top), 0xC0C0C0u);
  // The edit's inside is window-white and holds dark text pixels.
  RECT er;
  GetWindowRect(GetDlgItem(d, IDC_NAME), &er);
  int dark = 0, white = 0;
  for (int y = er.top + 2; y < er.bottom - 2; ++y)
    for (int x = er.left + 2; x < er.right - 2; ++x) {
      uint32_t p = img.At(x - wr.left, y - wr.top);
      dark += Dark(p);
      white += p == 0xFFFFFFu;
    }
  EXPECT_GT(dark, 20);
  EXPECT_GT(white, dark);
  // The progress bar is filled about 60% with the highlight colour.
  RECT pr;
  GetWindowRect(GetDlgItem(d, IDC_PROGRESS), &pr);
  int mid = (pr.top + pr.bottom) / 2 - wr.top;
  EXPECT_EQ(img.At(pr.left + (pr.right - pr.left) / 2 - wr.left, mid), 0x000080u);
  EXPECT_NE(img.At(pr.right - 4 - wr.left, mid), 0x000080u);
}

// A dialog that paints a preview into a child through GetDC from its own WM_PAINT, in the
// ways programs do it; the render must keep what the live surface shows.
enum class PreviewPaint { AfterBeginPaint, WithoutBeginPaint };
PreviewPaint g_previewPaint = PreviewPaint::AfterBeginPaint;
constexpr COLORREF kPreview = RGB(200, 30, 30);

void DrawPreview(HWND dialog) {
  HWND p = GetDlgItem(dialog, IDC_PREVIEW);
  HDC dc = GetDC(p);
  RECT r;
  GetClientRect(p, &r);
  InflateRect(&r, -3, -3);
  HBRUSH b = CreateSolidBrush(kPreview);
  FillRect(dc, &r, b);
  DeleteObject(b);
  ReleaseDC(p, dc);
}

INT_PTR CALLBACK PreviewDialogProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_PAINT:
      if (g_previewPaint == PreviewPaint::AfterBeginPaint) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
      }
      DrawPreview(hwnd);
      return TRUE;
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      HBRUSH b = CreateSolidBrush((di->itemState & ODS_DEFAULT) ? RGB(0, 90, 0) : RGB(120, 200, 120));
      FillRect(di->hDC, &di->rcItem, b);
      DeleteObject(b);
      if (di->itemState & ODS_FOCUS) {
        RECT f = di->rcItem;
        InflateRect(&f, -3, -3);
        DrawFocusRect(di->hDC, &f);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

std::vector<uint32_t> LiveSurface(HWND top) {
  auto w = winplat::user::FindWindowObject(top);
  std::vector<uint32_t> px(static_cast<size_t>(w->surfaceSize.cx) * static_cast<size_t>(w->surfaceSize.cy));
  std::memcpy(px.data(), w->surfaceBits, px.size() * sizeof(uint32_t));
  for (auto& p : px) p &= 0x00FFFFFF;
  return px;
}

TEST_F(Rendering, ARenderShowsWhatTheLiveSurfaceShows) {
  struct Case {
    const char* name;
    PreviewPaint paint;
    bool pumpFirst;    // the message loop painted before the render
    bool invalidate;   // a later InvalidateRect without erasing, as a preview refresh does
  };
  const Case cases[] = {
      {"painted by the loop, then rendered", PreviewPaint::AfterBeginPaint, true, false},
      {"rendered before the loop ran", PreviewPaint::AfterBeginPaint, false, false},
      {"refreshed without erase, handler skips BeginPaint", PreviewPaint::WithoutBeginPaint, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_previewPaint = c.paint;
    HWND d = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_PREVIEW), nullptr, PreviewDialogProc, 0);
    ASSERT_TRUE(d);
    ShowWindow(d, SW_SHOW);
    win::test::Robot robot(d);
    if (c.pumpFirst) robot.Pump();
    if (c.invalidate) {
      InvalidateRect(d, nullptr, FALSE);
      robot.Pump();
    }
    std::vector<uint32_t> live;
    if (c.pumpFirst) live = LiveSurface(d);
    winplat::user::testing::Image img;
    ASSERT_TRUE(robot.Render(&img));
    if (c.pumpFirst) {
      EXPECT_TRUE(img.pixels == live);
    }
    RECT pr, wr;
    GetWindowRect(GetDlgItem(d, IDC_PREVIEW), &pr);
    GetWindowRect(d, &wr);
    EXPECT_EQ(img.At((pr.left + pr.right) / 2 - wr.left, (pr.top + pr.bottom) / 2 - wr.top), 0xC81E1Eu);
    // The frame around it is the static's own.
    EXPECT_EQ(img.At(pr.left - wr.left, (pr.top + pr.bottom) / 2 - wr.top), 0x000000u);
    DestroyWindow(d);
  }
}

// The Song dialog with its owner-drawn default button and its painted preview, written as
// a colour PNG for a person to look at; the controls sit where the template's dialog units
// put them on the Song cell.
TEST_F(Rendering, TheSongPreviewDialogRendersWhereItsTemplatePutsIt) {
  g_previewPaint = PreviewPaint::AfterBeginPaint;
  HWND d = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_PREVIEW), nullptr, PreviewDialogProc, 0);
  ASSERT_TRUE(d);
  ShowWindow(d, SW_SHOW);
  win::test::Robot robot(d);
  robot.Pump();
  winplat::user::testing::Image img;
  ASSERT_TRUE(robot.Render(&img));
  WritePng(img, (rvtest::BuildDir() / "user_song_preview_dialog.png").string());
  struct Item {
    int id;
    RECT units;
  } items[] = {{IDC_CAPTION, {7, 7, 97, 37}}, {IDC_PREVIEW, {105, 7, 193, 77}}, {IDC_SWATCH, {7, 45, 67, 65}},
               {IDOK, {88, 89, 138, 103}}, {IDCANCEL, {143, 89, 193, 103}}};
  for (auto& it : items) {
    SCOPED_TRACE(it.id);
    RECT want = it.units, got;
    MapDialogRect(d, &want);
    GetWindowRect(GetDlgItem(d, it.id), &got);
    MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&got), 2);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.bottom, want.bottom);
  }
  RECT cell{0, 0, 4, 8};
  MapDialogRect(d, &cell);
  EXPECT_EQ(cell.bottom, 12);
  // The swatch has the focus and the default mark (dark green); OK lost the mark.
  RECT sw, wr;
  GetWindowRect(GetDlgItem(d, IDC_SWATCH), &sw);
  GetWindowRect(d, &wr);
  EXPECT_EQ(img.At(sw.left + 1 - wr.left, sw.top + 1 - wr.top), 0x005A00u);
  EXPECT_EQ(SendDlgItemMessageW(d, IDOK, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
  // The 28-character sentence wraps between ideographs into the label's 30 dialog units.
  RECT lr;
  GetWindowRect(GetDlgItem(d, IDC_CAPTION), &lr);
  int rowsWithInk = 0;
  for (int y = lr.top; y < lr.bottom; ++y) {
    bool ink = false;
    for (int x = lr.left; x < lr.right && !ink; ++x) ink = Dark(img.At(x - wr.left, y - wr.top));
    rowsWithInk += ink;
  }
  EXPECT_GT(rowsWithInk, 2 * 9);  // more than one line of ideographs
  DestroyWindow(d);
}

// A dialog that closes over another leaves it as it was: what it covered waits for a paint,
// erased, with the controls under it, also those of a child dialog (a page), and the focus
// goes back where it was.
TEST_F(Rendering, WhatAClosedDialogCoveredPaintsAgainWhole) {
  enum class Beneath { Dialog, HostWithPage };
  enum class Ends { ModalEscape, Destroyed, Hidden };
  struct Case {
    const char* name;
    Beneath beneath;
    Ends ends;
  };
  const Case cases[] = {
      {"modal dialog over a dialog, Esc", Beneath::Dialog, Ends::ModalEscape},
      {"modal dialog over a page in its host, Esc", Beneath::HostWithPage, Ends::ModalEscape},
      {"modeless popup over a dialog, destroyed", Beneath::Dialog, Ends::Destroyed},
      {"modeless popup over a page in its host, hidden", Beneath::HostWithPage, Ends::Hidden},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool host = c.beneath == Beneath::HostWithPage;
    HWND d = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(host ? IDD_HOST : IDD_SETTINGS), nullptr, LogDialogProc, 0);
    ASSERT_TRUE(d);
    HWND covered = GetDlgItem(d, IDC_NAME);
    if (host) {
      HWND page = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_PAGE), d, LogDialogProc, 0);
      ASSERT_TRUE(page);
      SetWindowPos(page, nullptr, 10, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      ShowWindow(page, SW_SHOW);
      covered = GetDlgItem(page, IDC_PAGE_ONE);
    }
    SendDlgItemMessageW(d, IDC_PROGRESS, PBM_SETPOS, 60, 0);
    ShowWindow(d, SW_SHOW);
    win::test::Robot robot(d);
    robot.Pump();
    winplat::user::testing::Image before, after;
    ASSERT_TRUE(robot.Render(&before));
    HWND focus = GetFocus();
    ASSERT_TRUE(focus);
    RECT popupRect{};
    if (c.ends == Ends::ModalEscape) {
      robot.OnNextDialog([](win::test::Robot& r) { r.PressEscape(); });
      EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_CLASSIC), d, LogDialogProc, 0), IDCANCEL);
    } else {
      HWND popup = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_CLASSIC), d, LogDialogProc, 0);
      ASSERT_TRUE(popup);
      ShowWindow(popup, SW_SHOW);
      robot.Pump();
      GetWindowRect(popup, &popupRect);
      if (c.ends == Ends::Destroyed) DestroyWindow(popup);
      else ShowWindow(popup, SW_HIDE);
    }
    if (c.ends != Ends::ModalEscape) {
      // Before any paint (the robot ends a modal dialog with its loop running, which paints):
      // the dialog beneath waits for one over what the popup covered, and so does the
      // control under it.
      RECT update, want, client, both;
      EXPECT_TRUE(GetUpdateRect(d, &update, FALSE));
      MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&popupRect), 2);
      GetClientRect(d, &client);
      IntersectRect(&want, &popupRect, &client);
      IntersectRect(&both, &update, &want);
      EXPECT_TRUE(EqualRect(&both, &want));
      EXPECT_TRUE(GetUpdateRect(covered, nullptr, FALSE));
    }
    robot.Pump();
    EXPECT_EQ(GetFocus(), focus);
    ASSERT_TRUE(robot.Render(&after));
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(after.height, before.height);
    size_t changed = 0;
    for (size_t i = 0; i < before.pixels.size(); ++i) changed += before.pixels[i] != after.pixels[i];
    EXPECT_EQ(changed, 0u);
    if (host && c.ends == Ends::ModalEscape) WritePng(after, (rvtest::BuildDir() / "user_host_after_modal.png").string());
    DestroyWindow(d);
  }
}

// A message box shows its type's system icon at the top left with the text beside it; a box
// without an icon type keeps its text at the left.
TEST_F(Rendering, AMessageBoxShowsTheIconOfItsType) {
  struct Case {
    const char* name;
    UINT icon;
    POINT probe;      // a point of the icon, off its mark
    uint32_t colour;  // the icon's colour there, 0 for none
  };
  const Case cases[] = {
      {"stop", MB_ICONSTOP, {5, 15}, 0xFF0000u},
      {"question", MB_ICONQUESTION, {5, 15}, 0x0000FFu},
      {"warning", MB_ICONWARNING, {12, 20}, 0xFFFF00u},
      {"information", MB_ICONINFORMATION, {5, 15}, 0x0000C0u},
      {"none", 0, {12, 20}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    winplat::user::testing::MessageBoxRecord box;
    box.text = u"The printer is not ready.";
    box.caption = u"Printer";
    box.type = MB_OK | c.icon;
    winplat::user::testing::Image img;
    ASSERT_TRUE(winplat::user::testing::RenderMessageBox(box, &img));
    if (c.icon == MB_ICONWARNING) WritePng(img, (rvtest::BuildDir() / "user_message_box_warning.png").string());
    // The client area starts below the caption and inside the frame.
    const int left = GetSystemMetrics(SM_CXDLGFRAME), top = left + GetSystemMetrics(SM_CYCAPTION);
    const int icon = GetSystemMetrics(SM_CXICON), margin = 12;
    // Where an icon goes: its own colour, else the face.
    uint32_t atIcon = img.At(left + margin + c.probe.x, top + margin + c.probe.y);
    if (c.colour) EXPECT_EQ(atIcon, c.colour);
    else EXPECT_EQ(atIcon, 0xC0C0C0u);
    // The first column with ink of text lies right of the icon when there is one.
    int firstInk = -1;
    for (int x = left + margin + (c.colour ? icon + 2 : 0); x < img.width && firstInk < 0; ++x)
      for (int y = top + margin; y < top + margin + icon && firstInk < 0; ++y)
        if (Dark(img.At(x, y))) firstInk = x;
    ASSERT_GE(firstInk, 0);
    if (c.colour) EXPECT_GT(firstInk, left + margin + icon + margin / 2);
    else EXPECT_LT(firstInk, left + margin + 10);
  }
}

}  // namespace
