#include <win/windows.h>
#include <winplat/spooler/spooler_testing.h>

#include <install_test_driver.h>
#include <test_driver.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "machine_fixture.h"

namespace {

// A device mode with the test driver's private part after the public fields.
struct TestDevMode {
  DEVMODEW dm;
  TESTDRV_PRIVATE priv;
};

TestDevMode MakeDevMode(LONG width, LONG height, LONG band, DWORD flags) {
  TestDevMode t{};
  t.dm.dmSpecVersion = DM_SPECVERSION;
  t.dm.dmSize = sizeof(DEVMODEW);
  t.dm.dmDriverExtra = sizeof(TESTDRV_PRIVATE);
  t.dm.dmFields = DM_PRINTQUALITY;
  t.dm.dmPrintQuality = 100;
  t.priv = TESTDRV_PRIVATE{TESTDRV_MAGIC, width, height, band, flags};
  return t;
}

class PrinterDcTest : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    std::string error;
    ASSERT_TRUE(gditest::InstallTestPrinter(GDI_TEST_DRIVER, u"Test", u"LPT1:", &error)) << error;
    // Held for the test, so the driver's call log outlives each DC.
    driver_ = LoadLibraryW(kDriverPath);
    ASSERT_TRUE(driver_);
  }
  void TearDown() override {
    if (driver_) FreeLibrary(driver_);
    rvtest::MachineTest::TearDown();
  }
  static constexpr const char16_t* kDriverPath = u"C:\\WINDOWS\\system32\\spool\\DRIVERS\\W32X86\\3\\GdiTestDrv.dll";
  HMODULE driver_ = nullptr;
  HDC Open(const TestDevMode& t) { return CreateDCW(u"WINSPOOL", u"Test", nullptr, &t.dm); }
  static std::string Log() {
    HMODULE m = GetModuleHandleW(kDriverPath);
    if (!m) return "";
    auto f = reinterpret_cast<PFN_TestDriverLog>(reinterpret_cast<void (*)()>(GetProcAddress(m, "TestDriverLog")));
    return f ? f() : "";
  }
  static void ClearLog() {
    HMODULE m = GetModuleHandleW(kDriverPath);
    if (!m) return;
    auto f = reinterpret_cast<PFN_TestDriverClearLog>(
        reinterpret_cast<void (*)()>(GetProcAddress(m, "TestDriverClearLog")));
    if (f) f();
  }
  // The pages of the port's last job, each a PBM: rows of packed bits, 1 = black.
  static std::vector<std::vector<BYTE>> Pages(LONG width, LONG height) {
    auto files = winplat::spooler::PortOutput(u"LPT1:");
    std::vector<std::vector<BYTE>> pages;
    if (files.empty()) return pages;
    std::ifstream in(files.back(), std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    std::string header = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    size_t size = static_cast<size_t>((width + 7) / 8) * height;
    for (size_t at = 0; at < all.size();) {
      EXPECT_EQ(all.compare(at, header.size(), header), 0) << "page header at " << at;
      at += header.size();
      if (at + size > all.size()) break;
      pages.emplace_back(all.begin() + at, all.begin() + at + size);
      at += size;
    }
    return pages;
  }
};

// The same page for both DCs: lines, shapes, hatches, text at angles, a colour image,
// a clip region, a world transform, a bitmap copy.
void DrawPage(HDC dc, LONG width, LONG height) {
  HPEN thick = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
  HPEN dashed = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0));
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, thick);
  MoveToEx(dc, 3, 3, nullptr);
  LineTo(dc, width - 5, height - 7);
  SelectObject(dc, dashed);
  POINT zig[] = {{10, height - 10}, {40, 20}, {70, height - 30}, {width - 20, 15}};
  Polyline(dc, zig, 4);
  POINT curve[] = {{5, 50}, {60, -20}, {120, 160}, {width - 5, 40}};
  PolyBezier(dc, curve, 4);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, hatch);
  Rectangle(dc, 15, 12, 90, 70);
  SetBkMode(dc, TRANSPARENT);
  Ellipse(dc, 100, 20, 180, 90);
  SetBkMode(dc, OPAQUE);
  SelectObject(dc, black);
  RoundRect(dc, 20, 100, 110, 150, 20, 20);
  Pie(dc, 120, 100, 190, 170, 190, 135, 155, 100);
  POINT star[] = {{200, 20}, {230, 110}, {160, 50}, {240, 50}, {170, 110}};
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, star, 5);
  RECT box{210, 130, 260, 160};
  FillRect(dc, &box, hatch);
  // A colour image, halftoned on the way to 1 bit.
  BYTE pixels[8 * 8 * 3];
  for (int i = 0; i < 64; ++i) {
    pixels[i * 3] = static_cast<BYTE>(i * 4);
    pixels[i * 3 + 1] = static_cast<BYTE>(255 - i * 4);
    pixels[i * 3 + 2] = static_cast<BYTE>((i % 8) * 32);
  }
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, 8, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  SetStretchBltMode(dc, HALFTONE);
  StretchDIBits(dc, 30, 160, 64, 32, 0, 0, 8, 8, pixels, &bi, DIB_RGB_COLORS, SRCCOPY);
  // Text at two angles in two faces, clipped to a region.
  HRGN clip = CreateEllipticRgn(0, 0, width, height);
  SelectClipRgn(dc, clip);
  HFONT serif = CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Times New Roman");
  HFONT turned = CreateFontW(-14, 0, 450, 450, FW_NORMAL, 1, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
  HGDIOBJ oldFont = SelectObject(dc, serif);
  TextOutW(dc, 12, 75, u"Banded page", 11);
  SelectObject(dc, turned);
  SetTextAlign(dc, TA_BASELINE | TA_CENTER);
  TextOutW(dc, width / 2, height / 2, u"turned 45", 9);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  RECT opaque{150, 150, 220, 175};
  ExtTextOutW(dc, 152, 152, ETO_OPAQUE | ETO_CLIPPED, &opaque, u"boxed text", 10, nullptr);
  SelectClipRgn(dc, nullptr);
  // A rotated square through the world transform.
  SetGraphicsMode(dc, GM_ADVANCED);
  XFORM x{0.8f, 0.6f, -0.6f, 0.8f, 250.0f, 60.0f};
  SetWorldTransform(dc, &x);
  Rectangle(dc, 0, 0, 30, 30);
  ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  SetGraphicsMode(dc, GM_COMPATIBLE);
  // A small memory bitmap copied in.
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bm = CreateBitmap(16, 16, 1, 1, nullptr);
  HGDIOBJ oldBm = SelectObject(mem, bm);
  PatBlt(mem, 0, 0, 16, 16, WHITENESS);
  PatBlt(mem, 4, 4, 8, 8, BLACKNESS);
  BitBlt(dc, width - 30, height - 30, 16, 16, mem, 0, 0, SRCCOPY);
  StretchBlt(dc, width - 70, height - 40, 32, 32, mem, 0, 0, 16, 16, SRCCOPY);
  SelectObject(mem, oldBm);
  DeleteObject(bm);
  DeleteDC(mem);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  for (HGDIOBJ o : std::initializer_list<HGDIOBJ>{thick, dashed, hatch, serif, turned, clip}) DeleteObject(o);
}

// The page drawn on a memory DC of the page's size, as the printer's PBM rows.
std::vector<BYTE> Reference(HDC printer, LONG width, LONG height, DWORD flags) {
  HDC mem = CreateCompatibleDC(printer);
  HBITMAP bm = CreateBitmap(width, height, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mem, bm);
  PatBlt(mem, 0, 0, width, height, WHITENESS);
  DrawPage(mem, width, height);
  if (flags & TESTDRV_STAMP) PatBlt(mem, 2, 2, 6, height - 4, BLACKNESS);
  std::vector<BYTE> rows(static_cast<size_t>((width + 7) / 8) * height);
  std::vector<BYTE> raw(static_cast<size_t>((width + 15) / 16) * 2 * height);
  GetBitmapBits(bm, static_cast<LONG>(raw.size()), raw.data());
  size_t src = ((width + 15) / 16) * 2, dst = (width + 7) / 8;
  for (LONG y = 0; y < height; ++y)
    for (size_t i = 0; i < dst; ++i) {
      BYTE v = static_cast<BYTE>(~raw[y * src + i]);
      if (i == dst - 1 && width % 8) v &= static_cast<BYTE>(0xFF << (8 - width % 8));
      rows[y * dst + i] = v;
    }
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  return rows;
}

TEST_F(PrinterDcTest, APrinterPageEqualsTheSamePageOnAMemoryDc) {
  struct Case {
    LONG width, height, band;
    DWORD flags;
  } cases[] = {
      {270, 190, 64, 0},              // three bands and a short last one
      {270, 190, 1, 0},               // a band per row
      {270, 190, 7, 0},               // bands that split glyphs and curves
      {270, 190, 190, 0},             // one band covering the page
      {270, 190, 500, 0},             // a band taller than the page
      {270, 190, 0, TESTDRV_NO_BANDING},
      {270, 190, 33, TESTDRV_NO_HOOKS},  // the engine draws on the driver's bitmap
      {271, 95, 16, TESTDRV_STAMP},   // the driver draws through the application DC in each band
      {271, 95, 0, TESTDRV_STAMP | TESTDRV_NO_BANDING},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("band " + std::to_string(c.band) + " flags " + std::to_string(c.flags));
    TestDevMode t = MakeDevMode(c.width, c.height, c.band, c.flags);
    HDC dc = Open(t);
    ASSERT_TRUE(dc) << GetLastError();
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height);
    EXPECT_EQ((GetDeviceCaps(dc, RASTERCAPS) & RC_BANDING) != 0, !(c.flags & TESTDRV_NO_BANDING));
    DOCINFOW doc{sizeof doc, u"equality", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    DrawPage(dc, c.width, c.height);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    auto pages = Pages(c.width, c.height);
    ASSERT_EQ(pages.size(), 1u);
    std::vector<BYTE> expected = Reference(dc, c.width, c.height, c.flags);
    size_t differing = 0, black = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      differing += pages[0][i] != expected[i];
      black += expected[i] != 0;
    }
    EXPECT_EQ(differing, 0u);
    for (size_t i = 0, shown = 0; i < expected.size() && shown < 8; ++i)
      if (pages[0][i] != expected[i]) {
        ++shown;
        ADD_FAILURE() << "row " << i / ((c.width + 7) / 8) << " byte " << i % ((c.width + 7) / 8) << " " << int(pages[0][i]) << " vs " << int(expected[i]);
      }
    EXPECT_GT(black, expected.size() / 20) << "the page should not be blank";
    EXPECT_TRUE(DeleteDC(dc));
  }
}

TEST_F(PrinterDcTest, DocumentEventsAndDriverCallsComeInWindowsOrder) {
  ClearLog();
  TestDevMode t = MakeDevMode(64, 40, 16, 0);
  HDC dc = Open(t);
  ASSERT_TRUE(dc);
  DOCINFOW doc{sizeof doc, u"order", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  ASSERT_TRUE(DeleteDC(dc));
  std::string log = Log();
  // CREATEDCPRE, enable, CREATEDCPOST; STARTDOC hands the DC over before DrvStartDoc; each
  // page's STARTPAGE before DrvStartPage; bands at 0, 16, 32; ENDDOC before DrvEndDoc.
  const char* expected =
      "event 1\nDrvEnableDriver\nDrvEnablePDEV\nDrvCompletePDEV\nDrvEnableSurface\nevent 2\n"
      "event 5\nDrvEscape 6001\nDrvStartDoc\nevent 13\n"
      "event 6\nDrvEscape 6001\nDrvStartPage\n"
      "event 7\nDrvStartBanding\nDrvNextBand 0\nDrvNextBand 16\nDrvNextBand 32\n"
      "event 8\nDrvEndDoc\nevent 12\n"
      "event 10\nDrvDisableSurface\nDrvDisablePDEV\nDrvDisableDriver\n";
  EXPECT_EQ(log, expected);
  EXPECT_EQ(Pages(64, 40).size(), 1u);
}

BOOL CALLBACK StopAtOnce(HDC, int) { return FALSE; }

TEST_F(PrinterDcTest, AbortingEndsTheJobWithoutOutput) {
  for (bool byProc : {false, true}) {
    SCOPED_TRACE(byProc ? "abort procedure" : "AbortDoc");
    ClearLog();
    TestDevMode t = MakeDevMode(64, 40, 16, 0);
    HDC dc = Open(t);
    ASSERT_TRUE(dc);
    DOCINFOW doc{sizeof doc, u"aborted", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    PatBlt(dc, 0, 0, 10, 10, BLACKNESS);
    if (byProc) {
      ASSERT_GT(SetAbortProc(dc, StopAtOnce), 0);
      EXPECT_EQ(EndPage(dc), SP_APPABORT);
    } else {
      EXPECT_GT(AbortDoc(dc), 0);
    }
    // The document is over: drawing and ending it fail.
    EXPECT_FALSE(PatBlt(dc, 0, 0, 10, 10, BLACKNESS));
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    EXPECT_NE(Log().find("event 9\nDrvEndDoc abort\n"), std::string::npos) << Log();
    EXPECT_TRUE(winplat::spooler::PortOutput(u"LPT1:").empty());
    // A new document on the same DC prints normally.
    ASSERT_GT(SetAbortProc(dc, nullptr), 0);
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_EQ(winplat::spooler::PortOutput(u"LPT1:").size(), 1u);
    DeleteDC(dc);
    for (auto& f : winplat::spooler::PortOutput(u"LPT1:")) std::filesystem::remove(f);
  }
}

TEST_F(PrinterDcTest, ResetDcBetweenPagesEnablesTheNewPdevBeforeTheOldGoes) {
  TestDevMode small = MakeDevMode(64, 40, 16, 0);
  HDC dc = Open(small);
  ASSERT_TRUE(dc);
  DOCINFOW doc{sizeof doc, u"reset", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  // Not inside a page.
  EXPECT_EQ(ResetDCW(dc, &small.dm), nullptr);
  ASSERT_GT(EndPage(dc), 0);
  ClearLog();
  TestDevMode wide = MakeDevMode(80, 48, 48, 0);
  ASSERT_EQ(ResetDCW(dc, &wide.dm), dc);
  EXPECT_EQ(Log(),
            "event 3\nDrvEnablePDEV\nDrvCompletePDEV\nDrvResetPDEV\nDrvDisableSurface\nDrvDisablePDEV\n"
            "DrvEnableSurface\nDrvStartDoc\nevent 4\n");
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 80);
  ASSERT_GT(StartPage(dc), 0);
  PatBlt(dc, 0, 0, 80, 1, BLACKNESS);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  // One job with the first page at the old size and the second at the new one.
  auto files = winplat::spooler::PortOutput(u"LPT1:");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(files[0]), (9 + 8 * 40) + (9 + 10 * 48));
  DeleteDC(dc);
}

// An ANSI program's device mode: widened by the one conversion the spooler uses, private part
// and all, also on ResetDC.
TEST_F(PrinterDcTest, AnsiDeviceModesOpenAndResetTheDc) {
  struct {
    DEVMODEA dm;
    TESTDRV_PRIVATE priv;
  } small{}, wide{};
  for (auto* t : {&small, &wide}) {
    std::strcpy(reinterpret_cast<char*>(t->dm.dmDeviceName), "Test");
    t->dm.dmSpecVersion = DM_SPECVERSION;
    t->dm.dmSize = sizeof(DEVMODEA);
    t->dm.dmDriverExtra = sizeof(TESTDRV_PRIVATE);
    t->dm.dmFields = DM_PRINTQUALITY;
    t->dm.dmPrintQuality = 100;
  }
  small.priv = TESTDRV_PRIVATE{TESTDRV_MAGIC, 64, 40, 16, 0};
  wide.priv = TESTDRV_PRIVATE{TESTDRV_MAGIC, 80, 48, 48, 0};
  HDC dc = CreateDCA("WINSPOOL", "Test", nullptr, &small.dm);
  ASSERT_TRUE(dc) << GetLastError();
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 64);
  ASSERT_EQ(ResetDCA(dc, &wide.dm), dc);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 80);
  DEVMODEA cut = small.dm;
  cut.dmSize = 20;  // not even its fields
  EXPECT_EQ(ResetDCA(dc, &cut), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 80);
  DeleteDC(dc);
}

TEST_F(PrinterDcTest, OpeningFailuresAndEscapes) {
  EXPECT_EQ(CreateDCW(u"WINSPOOL", u"No such printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateDCW(nullptr, nullptr, nullptr, nullptr), nullptr);
  // The printer's default device mode: A4 at 100 dpi.
  HDC dc = CreateDCW(nullptr, u"Test", nullptr, nullptr);
  ASSERT_TRUE(dc) << GetLastError();
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 100);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  DWORD code = SETCOPYCOUNT, copies = 3, out = 0;
  EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&code), 0, nullptr), 1);
  EXPECT_EQ(ExtEscape(dc, SETCOPYCOUNT, 4, reinterpret_cast<LPCSTR>(&copies), 4, reinterpret_cast<LPSTR>(&out)), 1);
  EXPECT_EQ(out, 3u);
  EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&(code = NEWFRAME)), nullptr), 1);
  // Page calls outside a document fail.
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  DeleteDC(dc);
  // An information DC answers questions and refuses to print.
  HDC ic = CreateICW(nullptr, u"Test", nullptr, nullptr);
  ASSERT_TRUE(ic);
  EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 826);
  DOCINFOW doc{sizeof doc, u"x", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocW(ic, &doc), SP_ERROR);
  EXPECT_EQ(ExtEscape(ic, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&(code = SETCOPYCOUNT)), 0, nullptr), 1);
  DeleteDC(ic);
  EXPECT_FALSE(DeleteDC(ic));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(PrinterDcTest, BandHeightFromPrinterData) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Test"), &printer, &all));
  DWORD band = 10;
  ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"BandHeight"), REG_DWORD, reinterpret_cast<BYTE*>(&band), 4),
            static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(printer);
  ClearLog();
  TestDevMode t = MakeDevMode(30, 25, 0, 0);
  HDC dc = Open(t);
  ASSERT_TRUE(dc);
  DOCINFOW doc{sizeof doc, u"bands", nullptr, nullptr, 0};
  StartDocW(dc, &doc);
  StartPage(dc);
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
  std::string log = Log();
  EXPECT_NE(log.find("DrvNextBand 0\nDrvNextBand 10\nDrvNextBand 20\nevent 8"), std::string::npos) << log;
}

}  // namespace
