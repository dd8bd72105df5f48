// A dialog painted through GDI and written as a PNG under the build folder for a person to
// look at; the pixels are checked where the layout fixes them.
#include "user_fixture.h"
#include "user_test_ids.h"

#include <rvpng/png_writer.h>
#include <win/test_robot.h>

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

}  // namespace
