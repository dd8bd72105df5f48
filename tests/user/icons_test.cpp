// Icons and cursors: the system's own and a module's, their sizes and sharing, and how
// DrawIconEx and an icon static put them on a surface.
#include "user_fixture.h"
#include "user_test_ids.h"

#include <win/test_robot.h>

using namespace usertest;

namespace {

// Fixture that adds DrawnPixel, which paints an icon on a fresh surface and reports one pixel, so
// each check starts from the same background.
class IconsTest : public UserTest {
 protected:
  // A 64 × 64 surface in green with the icon drawn at (0, 0).
  uint32_t DrawnPixel(HICON icon, int cx, int cy, UINT flags, int x, int y) {
    // A memory DC made with no device starts with a one-pixel monochrome bitmap, so a 32-bit 64 ×
    // 64 bitmap is selected in before anything is drawn.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(64, 64, 1, 32, nullptr);
    // The bitmap that was selected before is kept so it can be put back; a bitmap still selected
    // into a DC should not be deleted.
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, 64, 64};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    // Green marks what the icon leaves alone: a clear part of the mask shows it, and DI_MASK's AND
    // with a white mask keeps it.
    FillRect(dc, &all, green);
    DeleteObject(green);
    // A cx or cy of zero makes DrawIconEx use the icon's own size; the stretch cases pass 64.
    EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, cx, cy, 0, nullptr, flags));
    // GetPixel returns a COLORREF, red in the low byte, which is why the cases compare against
    // RGB(...) values.
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return c;
  }
};

// System ids load the same handle through both the A and W forms, and DestroyIcon on such a shared
// icon succeeds without ending it.
TEST_F(IconsTest, TheSystemsIconsAndCursorsAreSharedAndUnknownIdsFail) {
  for (LPCSTR id : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK, IDI_WINLOGO, IDI_SHIELD}) {
    HICON a = LoadIconA(nullptr, id);
    // The ids are MAKEINTRESOURCE integers, not strings, so the failure message prints the
    // pointer's value.
    EXPECT_TRUE(a) << reinterpret_cast<ULONG_PTR>(id);
    EXPECT_EQ(LoadIconW(nullptr, id), a) << "one shared icon per id";
    EXPECT_TRUE(DestroyIcon(a));
    EXPECT_EQ(LoadIconA(nullptr, id), a) << "a shared icon outlives DestroyIcon";
  }
  for (LPCSTR id : {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_UPARROW, IDC_SIZE, IDC_ICON, IDC_SIZENWSE,
                    IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL, IDC_NO, IDC_HAND, IDC_APPSTARTING, IDC_HELP})
    EXPECT_TRUE(LoadCursorA(nullptr, id)) << reinterpret_cast<ULONG_PTR>(id);
  // Last error is cleared so the check sees only what this LoadIconA sets.
  SetLastError(0);
  EXPECT_FALSE(LoadIconA(nullptr, MAKEINTRESOURCEA(1)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  // Only the failure is checked here; the error code for a missing id in the program's own module
  // is not.
  EXPECT_FALSE(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(999)));
  SetLastError(0);
  // The handle value was never returned by any icon call, so DrawIconEx fails with the
  // cursor-handle error.
  EXPECT_FALSE(DrawIconEx(nullptr, 0, 0, reinterpret_cast<HICON>(static_cast<ULONG_PTR>(12345)), 0, 0, 0, nullptr,
                          DI_NORMAL));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));
}

// By these cases, the 32-pixel image of IDI_HALF is red at column 4 and clear at column 20; at 64
// pixels, column 30 (15 unstretched) is red and 34 (17) is clear. DI_IMAGE copies the image bits,
// black where clear; DI_MASK ANDs the mask in, black over the picture and green through the clear
// part.
TEST_F(IconsTest, DrawIconExUsesTheMaskTheImageAndTheSizeItIsGiven) {
  HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_HALF));
  ASSERT_TRUE(icon);
  struct DrawCase {
    const char* name;
    int cx, cy;
    UINT flags;
    int x, y;
    COLORREF expected;
  };
  const DrawCase cases[] = {
      {"picture", 0, 0, DI_NORMAL, 4, 4, RGB(255, 0, 0)},
      {"clear part shows the background", 0, 0, DI_NORMAL, 20, 4, RGB(0, 255, 0)},
      {"image alone is copied, black where clear", 0, 0, DI_IMAGE, 20, 4, RGB(0, 0, 0)},
      {"mask alone clears the picture's place", 0, 0, DI_MASK, 4, 4, RGB(0, 0, 0)},
      {"mask alone keeps the clear part", 0, 0, DI_MASK, 20, 4, RGB(0, 255, 0)},
      {"stretched to 64", 64, 64, DI_NORMAL, 30, 60, RGB(255, 0, 0)},
      {"stretched to 64, clear part", 64, 64, DI_NORMAL, 34, 60, RGB(0, 255, 0)},
      {"not beyond its size", 0, 0, DI_NORMAL, 40, 40, RGB(0, 255, 0)},
  };
  // Each case draws on its own new surface, so no case sees another's paint.
  for (const auto& c : cases) EXPECT_EQ(DrawnPixel(icon, c.cx, c.cy, c.flags, c.x, c.y), c.expected) << c.name;

  // LoadImage picks the image nearest the size asked for; its icon is the caller's.
  HICON small = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_HALF), IMAGE_ICON, 16, 16, 0));
  ASSERT_TRUE(small);
  EXPECT_NE(small, icon);
  // Blue rather than red shows that a separate 16-pixel image was taken, not the red one shrunk.
  EXPECT_EQ(DrawnPixel(small, 0, 0, DI_NORMAL, 8, 8), RGB(0, 0, 255));
  EXPECT_EQ(DrawnPixel(small, 0, 0, DI_NORMAL, 20, 8), RGB(0, 255, 0)) << "16 pixels wide";
  // An icon from LoadImage without LR_SHARED is the caller's: it is destroyed once, and the second
  // DestroyIcon fails, unlike the shared icons above.
  EXPECT_TRUE(DestroyIcon(small));
  SetLastError(0);
  EXPECT_FALSE(DestroyIcon(small));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));
  // With LR_DEFAULTSIZE the system's size is made from the nearest image.
  HICON sized = static_cast<HICON>(
      LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_HALF), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  // Red at (4, 4) shows that the red image was chosen for the system size.
  EXPECT_EQ(DrawnPixel(sized, 0, 0, DI_NORMAL, 4, 4), RGB(255, 0, 0));
  DestroyIcon(sized);
  EXPECT_EQ(LoadImageA(nullptr, "x", 7, 0, 0, 0), nullptr);
}

// IDD_ICON holds an icon static, IDC_ICON_STATIC, whose template names the icon it shows.
TEST_F(IconsTest, AnIconStaticDrawsTheIconItsTemplateNames) {
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_ICON), nullptr, LogDialogProc, 0);
  ASSERT_TRUE(dialog);
  HWND item = GetDlgItem(dialog, IDC_ICON_STATIC);
  // A nonzero STM_GETICON means the static loaded the icon when the dialog was created.
  ASSERT_TRUE(SendMessageW(item, STM_GETICON, 0, 0));
  RECT rc;
  GetClientRect(item, &rc);
  EXPECT_EQ(rc.right, 32) << "an icon control takes its icon's size";
  EXPECT_EQ(rc.bottom, 32);
  // Image::At returns 0xRRGGBB, the reverse byte order of GetPixel's COLORREF above.
  winplat::user::testing::Image image;
  ASSERT_TRUE(win::test::Robot(dialog).Render(&image));
  POINT at = {0, 0};
  // Converts the static's client origin into the dialog's coordinates, where the image is read.
  MapWindowPoints(item, dialog, &at, 1);
  EXPECT_EQ(image.At(at.x + 4, at.y + 4), 0xFF0000u);
  // Column 20 is the icon's clear part, so the static's background shows there instead of red.
  EXPECT_NE(image.At(at.x + 20, at.y + 4), 0xFF0000u);
  DestroyWindow(dialog);
}

}  // namespace
