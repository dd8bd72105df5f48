// Documents printed the whole road: an application's GDI calls, the engine, the driver, the
// spooler and the port file, decoded by the printer stand-in. Each decoded page is the same
// drawing made on a memory DC of the printer surface's size, after the turn, mirror,
// inversion and toner saving the settings ask for.
#include <gtest/gtest.h>

#include <win/windows.h>
#include <winplat/spooler/spooler_testing.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include <rvjob/job_stream.h>
#include <rvjob/page_decoder.h>

#include "stream/job_stream.h"
#include "driver_fixture.h"
#include "enable/pdev.h"
#include "sheet_model.h"
#include "watermark/watermark.h"

namespace {

using Drawing = std::function<void(HDC dc, int width, int height, int dpi)>;

HFONT Font(int dpi, int points, const char16_t* face) {
  return CreateFontW(-points * dpi / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

// Black and white only: text, lines, solid black fills, a 1-bpp image.
void DrawBlackAndWhite(HDC dc, int width, int height, int dpi) {
  auto at = [dpi](int hundredths) { return hundredths * dpi / 100; };
  SetBkMode(dc, TRANSPARENT);
  PatBlt(dc, 0, 0, at(40), at(120), BLACKNESS);  // marks the top-left corner
  HFONT big = Font(dpi, 24, u"Arial"), small = Font(dpi, 10, u"Times New Roman");
  HGDIOBJ oldFont = SelectObject(dc, big);
  TextOutW(dc, at(60), at(20), u"The quick brown fox", 19);
  SelectObject(dc, small);
  for (int i = 0; i < 8; ++i) TextOutW(dc, at(60), at(80 + 20 * i), u"jumps over the lazy dog 0123456789", 34);
  SelectObject(dc, oldFont);
  DeleteObject(big);
  DeleteObject(small);
  for (int w : {0, at(2), at(6)}) {
    HPEN pen = CreatePen(PS_SOLID, w, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, at(50), at(300) + w * 4, nullptr);
    LineTo(dc, width - at(50), height / 2 + w * 4);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Rectangle(dc, at(100), height - at(300), at(300), height - at(150));
  Ellipse(dc, width - at(300), height - at(300), width - at(100), height - at(100));
  SelectObject(dc, oldBrush);
  // A 1-bpp image copied and stretched.
  BYTE bits[32 * 4];
  for (int y = 0; y < 32; ++y)
    for (int b = 0; b < 4; ++b) bits[y * 4 + b] = static_cast<BYTE>(((y / 4 + b) % 2) ? 0xF0 : 0x3C);
  HBITMAP image = CreateBitmap(32, 32, 1, 1, bits);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ oldImage = SelectObject(mem, image);
  BitBlt(dc, at(400), at(400), 32, 32, mem, 0, 0, SRCCOPY);
  StretchBlt(dc, at(450), at(400), 96, 96, mem, 0, 0, 32, 32, SRCCOPY);
  SelectObject(mem, oldImage);
  DeleteDC(mem);
  DeleteObject(image);
}

// Greys the engine halftones, in blocks of several levels.
void DrawGreys(HDC dc, int width, int height, int dpi) {
  const int block = dpi;  // an inch
  const COLORREF levels[] = {RGB(32, 32, 32), RGB(96, 96, 96), RGB(160, 160, 160), RGB(224, 224, 224)};
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  for (int i = 0; i < 8; ++i) {
    HBRUSH brush = CreateSolidBrush(levels[i % 4]);
    HGDIOBJ old = SelectObject(dc, brush);
    const int x = (i % 2) * (width / 2) + block / 4, y = (i / 2) * (height / 4) + block / 4;
    Rectangle(dc, x, y, x + block * 2, y + block * 2);
    SelectObject(dc, old);
    DeleteObject(brush);
  }
  SelectObject(dc, oldPen);
}

// The page as the memory DC has it, 1 = black, rows of (width + 7) / 8 bytes.
struct Page {
  int width = 0, height = 0;
  std::vector<BYTE> bits;
  bool Black(long x, long y) const { return (bits[y * ((width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1; }
};

Page Reference(HDC printer, const Drawing& draw) {
  Page page;
  page.width = GetDeviceCaps(printer, HORZRES);
  page.height = GetDeviceCaps(printer, VERTRES);
  HDC mem = CreateCompatibleDC(printer);
  HBITMAP bm = CreateBitmap(page.width, page.height, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mem, bm);
  PatBlt(mem, 0, 0, page.width, page.height, WHITENESS);
  draw(mem, page.width, page.height, GetDeviceCaps(printer, LOGPIXELSY));
  const size_t src = (page.width + 15) / 16 * 2, dst = (page.width + 7) / 8;
  std::vector<BYTE> raw(src * page.height);
  GetBitmapBits(bm, static_cast<LONG>(raw.size()), raw.data());
  page.bits.resize(dst * page.height);
  for (int y = 0; y < page.height; ++y)
    for (size_t i = 0; i < dst; ++i) page.bits[y * dst + i] = static_cast<BYTE>(~raw[y * src + i]);
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  return page;
}

// The page on a 24-bit memory DC of the same size, as darkness 0 (white) to 1 (black).
std::vector<float> GreyReference(HDC printer, const Drawing& draw, int* width, int* height) {
  *width = GetDeviceCaps(printer, HORZRES);
  *height = GetDeviceCaps(printer, VERTRES);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = *width;
  info.bmiHeader.biHeight = -*height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HDC mem = CreateCompatibleDC(printer);
  HBITMAP bm = CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bm);
  PatBlt(mem, 0, 0, *width, *height, WHITENESS);
  draw(mem, *width, *height, GetDeviceCaps(printer, LOGPIXELSY));
  const size_t stride = (static_cast<size_t>(*width) * 3 + 3) / 4 * 4;
  std::vector<float> darkness(static_cast<size_t>(*width) * *height);
  for (int y = 0; y < *height; ++y)
    for (int x = 0; x < *width; ++x) {
      const BYTE* px = static_cast<const BYTE*>(bits) + y * stride + x * 3;
      darkness[static_cast<size_t>(y) * *width + x] = 1.0f - (px[0] + px[1] + px[2]) / (3.0f * 255.0f);
    }
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  return darkness;
}

struct Settings {
  const char* name;
  short dpi, orientation;
  bool rotate180, mirror, invert, economy;
  uint64_t memory;
};

// The raster the printer should receive for the page: turned clockwise when the printer
// takes the page sideways, then the settings' turn, mirror, inversion and thinning.
rvjob::PageBitmap Expected(const Page& page, const Settings& s, bool sideways, const rvjob::PageBitmap& size) {
  rvjob::PageBitmap out;
  out.width = size.width;
  out.height = size.height;
  out.rowBytes = size.rowBytes;
  out.bits.assign(out.rowBytes * out.height, 0);
  const long W = page.width, H = page.height;
  const long lines = sideways ? W : H;
  for (long j = 0; j < lines && j < static_cast<long>(out.height); ++j)
    for (long k = 0; k < static_cast<long>(out.width); ++k) {
      long x = sideways ? j : k, y = sideways ? H - 1 - k : j;
      bool black;
      if (x >= W || y < 0 || y >= H) {
        black = s.invert;
      } else {
        if (s.mirror) x = W - 1 - x;
        if (s.rotate180) {
          x = W - 1 - x;
          y = H - 1 - y;
        }
        black = page.Black(x, y) != s.invert;
      }
      if (black) out.Row(static_cast<uint32_t>(j))[k / 8] |= static_cast<BYTE>(0x80 >> (k % 8));
    }
  if (s.economy) {
    PDEV settings{};
    settings.Economy = 1;
    settings.ResolutionId = s.dpi == 1200 ? RESOLUTION_1200 : RESOLUTION_600;
    RefreshStreamSettings(&settings);
    // The filter works on whole coded rows, which are the stride wide.
    const DWORD stride = (out.width + 31) / 32 * 4;
    std::vector<BYTE> row(stride);
    for (uint32_t y = 0; y < out.height; ++y) {
      std::fill(row.begin(), row.end(), 0);
      std::copy_n(out.Row(y), out.rowBytes, row.begin());
      TonerSaveFilter(row.data(), stride, stride);
      std::copy_n(row.begin(), out.rowBytes, out.Row(y));
    }
  }
  return out;
}

class PrintRoadTest : public drvtest::DriverTest {
 protected:
  static DRIVER_DEVMODE Devmode(const Settings& s) {
    DRIVER_DEVMODE dm = drvtest::Devmode(s.dpi, s.orientation);
    dm.dmPrivate.Rotate180 = s.rotate180;
    dm.dmPrivate.Mirror = s.mirror;
    dm.dmPrivate.Invert = s.invert;
    dm.dmPrivate.Economy = s.economy;
    return dm;
  }

  // Prints one page per drawing and returns the port file with the references.
  // The references are drawn from `expected` when given (what each page should look like),
  // else from the pages themselves.
  std::vector<BYTE> Print(const DRIVER_DEVMODE& dm, const std::vector<Drawing>& pages, std::vector<Page>* references,
                          const std::function<void(HDC)>& greys = {}, const std::vector<Drawing>* expected = nullptr) {
    HDC dc = CreateDCW(u"WINSPOOL", u"RV4400", nullptr, &dm.dmPublic);
    EXPECT_TRUE(dc) << GetLastError();
    if (!dc) return {};
    DOCINFOW doc{sizeof doc, u"road", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &doc), 0);
    const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    for (const auto& draw : pages) {
      EXPECT_GT(StartPage(dc), 0);
      if (draw) draw(dc, width, height, dpi);
      EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    const std::vector<Drawing>& wanted = expected ? *expected : pages;
    for (const auto& draw : wanted) references->push_back(Reference(dc, draw));
    if (greys) grey_ = GreyReference(dc, wanted[0], &greyWidth_, &greyHeight_);
    EXPECT_TRUE(DeleteDC(dc));
    drvtest::Bytes stream = LastPortFile();
    EXPECT_FALSE(stream.empty());
    return stream;
  }

  // The decoded page against the grey reference, by darkness over each square inch.
  void ExpectSameDarkness(const rvjob::PageBitmap& raster, const Settings& s) const {
    const long W = greyWidth_, H = greyHeight_;
    const bool sideways = raster.height != static_cast<uint32_t>(H);
    const uint32_t cell = s.dpi;
    int cells = 0;
    for (uint32_t cy = 0; cy + cell <= raster.height; cy += cell)
      for (uint32_t cx = 0; cx + cell <= raster.width; cx += cell) {
        double printed = 0, wanted = 0;
        for (uint32_t j = cy; j < cy + cell; ++j)
          for (uint32_t k = cx; k < cx + cell; ++k) {
            printed += (raster.Row(j)[k / 8] >> (7 - k % 8)) & 1;
            long x = sideways ? j : k, y = sideways ? H - 1 - static_cast<long>(k) : j;
            double d = 0;
            if (x < W && y >= 0 && y < H) {
              if (s.mirror) x = W - 1 - x;
              if (s.rotate180) {
                x = W - 1 - x;
                y = H - 1 - y;
              }
              d = grey_[static_cast<size_t>(y) * W + x];
            }
            wanted += s.invert ? 1 - d : d;
          }
        EXPECT_NEAR(printed / (cell * cell), wanted / (cell * cell), 0.1)
            << "inch at " << cx / cell << ", " << cy / cell;
        ++cells;
      }
    EXPECT_GT(cells, 20);
  }

  std::vector<float> grey_;
  int greyWidth_ = 0, greyHeight_ = 0;
};

const Settings kSettings[] = {
    {"300 dpi portrait", 300, DMORIENT_PORTRAIT, false, false, false, false, 16ull << 20},
    {"300 dpi landscape turned", 300, DMORIENT_LANDSCAPE, true, false, false, false, 16ull << 20},
    {"600 dpi portrait mirrored", 600, DMORIENT_PORTRAIT, false, true, false, false, 64ull << 20},
    {"600 dpi landscape inverted", 600, DMORIENT_LANDSCAPE, false, false, true, false, 64ull << 20},
    {"600 dpi portrait economy", 600, DMORIENT_PORTRAIT, false, false, false, true, 512ull << 20},
    {"600 dpi landscape all four", 600, DMORIENT_LANDSCAPE, true, true, true, true, 64ull << 20},
    {"1200 dpi portrait turned", 1200, DMORIENT_PORTRAIT, true, false, false, false, 256ull << 20},
};

TEST_F(PrintRoadTest, BlackAndWhitePagesArriveExactly) {
  for (const auto& s : kSettings) {
    SCOPED_TRACE(s.name);
    SetPhysicalMemory(s.memory);
    std::vector<Page> references;
    auto stream = Print(Devmode(s), {DrawBlackAndWhite}, &references);
    auto check = rvjob::CheckJob(stream);
    ASSERT_FALSE(check.fault) << check.fault->message;
    ASSERT_EQ(check.job.pages.size(), 1u);
    EXPECT_TRUE(check.job.trailer);
    EXPECT_EQ(check.job.economy, s.economy ? 1 : 0);
    rvjob::PageBitmap raster;
    ASSERT_FALSE(rvjob::DecodePage(stream, check.job.pages[0], raster));
    const Page& page = references[0];
    // A page that leaves sideways has as many lines as the page is wide.
    const bool sideways = check.job.pages[0].raster.height != page.height + (s.dpi == 1200 ? 4 : 0);
    EXPECT_EQ(check.job.pages[0].raster.height, (sideways ? page.width : page.height) + (s.dpi == 1200 ? 4 : 0));
    rvjob::PageBitmap expected = Expected(page, s, sideways, raster);
    size_t differing = 0, black = 0;
    for (size_t i = 0; i < expected.bits.size(); ++i) {
      differing += raster.bits[i] != expected.bits[i];
      black += expected.bits[i] != (s.invert ? 0xFF : 0);
    }
    EXPECT_EQ(differing, 0u) << "bytes of " << expected.bits.size();
    EXPECT_GT(black, expected.bits.size() / 100) << "the page should not be blank";
  }
}

// Halftoned greys depend on the screen's phase and its transfer curve, so they are compared
// with the grey drawing by their darkness over each square inch, within what the screens'
// curves differ from a straight line; a block out of place misses by far more.
TEST_F(PrintRoadTest, HalftonedPagesKeepTheirDarknessPerArea) {
  for (const Settings& s : {kSettings[0], kSettings[2], kSettings[3]}) {
    SCOPED_TRACE(s.name);
    SetPhysicalMemory(s.memory);
    std::vector<Page> references;
    auto stream = Print(Devmode(s), {DrawGreys}, &references, [](HDC) {});
    auto check = rvjob::CheckJob(stream);
    ASSERT_FALSE(check.fault) << check.fault->message;
    ASSERT_EQ(check.job.pages.size(), 1u);
    rvjob::PageBitmap raster;
    ASSERT_FALSE(rvjob::DecodePage(stream, check.job.pages[0], raster));
    ExpectSameDarkness(raster, s);
  }
}

TEST_F(PrintRoadTest, EveryPageOfADocumentArrivesInOrder) {
  Settings s = kSettings[0];
  SetPhysicalMemory(s.memory);
  std::vector<Page> references;
  auto stream = Print(Devmode(s), {DrawBlackAndWhite, DrawGreys, DrawBlackAndWhite}, &references);
  auto check = rvjob::CheckJob(stream);
  ASSERT_FALSE(check.fault) << check.fault->message;
  ASSERT_EQ(check.job.pages.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(check.job.pages[i].number, i + 1);
  EXPECT_TRUE(check.job.trailer);
}

// Page n of a document: the black-and-white drawing with n bars below its corner mark, so
// that every page is told from the others.
Drawing Numbered(int n) {
  return [n](HDC dc, int width, int height, int dpi) {
    DrawBlackAndWhite(dc, width, height, dpi);
    for (int i = 0; i < n; ++i) PatBlt(dc, dpi / 20 + i * dpi / 10, dpi * 3 / 2, dpi / 20, dpi / 4, BLACKNESS);
  };
}

std::vector<Drawing> NumberedPages(int count) {
  std::vector<Drawing> pages;
  for (int n = 1; n <= count; ++n) pages.push_back(Numbered(n));
  return pages;
}

// Whether decoded page i is reference page `page` as it leaves the printer.
void ExpectPageIs(const std::vector<BYTE>& stream, const rvjob::Page& printed, const Page& reference, const Settings& s) {
  rvjob::PageBitmap raster;
  ASSERT_FALSE(rvjob::DecodePage(stream, printed, raster));
  const bool sideways = static_cast<int>(printed.raster.height) != reference.height;
  const rvjob::PageBitmap expected = Expected(reference, s, sideways, raster);
  size_t differing = 0;
  for (size_t i = 0; i < expected.bits.size(); ++i) differing += raster.bits[i] != expected.bits[i];
  EXPECT_EQ(differing, 0u) << "bytes of " << expected.bits.size();
}

// Collated copies, reverse order and manual duplex: the pages kept until the job's end arrive
// in their final order, each as it would print alone.
TEST_F(PrintRoadTest, SpooledPagesArriveInTheirFinalOrder) {
  constexpr int kBlank = 0;
  struct Case {
    const char* name;
    short copies, collate, duplex, bin;
    DWORD reverse;
    int pages;
    std::vector<int> order;  // pages from 1, kBlank for a blank back
    size_t beforePause;
  } cases[] = {
      {"two collated copies", 2, DMCOLLATE_TRUE, 0, 7, 0, 3, {1, 2, 3, 1, 2, 3}, 0},
      {"two uncollated copies", 2, DMCOLLATE_FALSE, 0, 7, 0, 3, {1, 2, 3}, 0},
      {"reverse order", 1, DMCOLLATE_FALSE, 0, 7, 1, 3, {3, 2, 1}, 0},
      {"manual duplex from the main tray", 1, DMCOLLATE_FALSE, DMDUP_MANUAL, 14, 0, 3, {1, 3, kBlank, 2}, 2},
      {"manual duplex from the manual feed, reversed", 1, DMCOLLATE_FALSE, DMDUP_MANUAL, 4, 1, 4, {2, 4, 1, 3}, 2},
  };
  const Settings s = kSettings[0];
  SetPhysicalMemory(s.memory);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DRIVER_DEVMODE dm = Devmode(s);
    dm.dmPublic.dmCopies = c.copies;
    dm.dmPublic.dmCollate = c.collate;
    dm.dmPublic.dmDuplex = c.duplex;
    dm.dmPublic.dmDefaultSource = c.bin;
    dm.dmPrivate.ReverseOrder = c.reverse;
    std::vector<Page> references;
    auto stream = Print(dm, NumberedPages(c.pages), &references);
    auto check = rvjob::CheckJob(stream);
    ASSERT_FALSE(check.fault) << check.fault->message;
    ASSERT_EQ(check.job.pages.size(), c.order.size());
    EXPECT_TRUE(check.job.trailer);
    EXPECT_EQ(check.job.duplexPause, c.duplex == DMDUP_MANUAL);
    if (c.duplex == DMDUP_MANUAL) {
      EXPECT_EQ(check.job.pagesBeforePause, c.beforePause);
      EXPECT_TRUE(check.job.options & rvjob::kOptManualDuplex);
    }
    for (size_t i = 0; i < c.order.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "sheet " << i);
      const auto& page = check.job.pages[i];
      EXPECT_EQ(page.copies, c.collate == DMCOLLATE_TRUE ? 1 : c.copies);
      if (c.order[i] == kBlank) {
        EXPECT_TRUE(page.blank);
        continue;
      }
      ExpectPageIs(stream, page, references[c.order[i] - 1], s);
    }
  }
}

// N-up sheets and booklets through GDI: each decoded sheet is the sheet composed from the
// single pages as a memory DC draws them at the size the printer reports.
TEST_F(PrintRoadTest, NupSheetsAndBookletsAreComposedFromTheirPages) {
  struct Case {
    const char* name;
    DWORD perSheet, booklet, border;
    int pages;
  } cases[] = {{"2 up", 2, 0, 1, 3}, {"4 up", 4, 0, 2, 5}, {"9 up", 9, 0, 1, 9}, {"booklet", 0, 1, 2, 4}};
  const Settings s = kSettings[0];
  SetPhysicalMemory(s.memory);
  for (const auto& c : cases)
    for (DWORD order = 1; order <= (c.booklet ? 1u : 4u); ++order) {
      SCOPED_TRACE(testing::Message() << c.name << ", order " << order);
      DRIVER_DEVMODE dm = Devmode(s);
      dm.dmPrivate.PagesPerSheet = c.perSheet;
      dm.dmPrivate.Booklet = c.booklet;
      dm.dmPrivate.PageOrder = order;
      dm.dmPrivate.BorderStyle = c.border;
      std::vector<Page> references;
      auto stream = Print(dm, NumberedPages(c.pages), &references);
      auto check = rvjob::CheckJob(stream);
      ASSERT_FALSE(check.fault) << check.fault->message;
      const DWORD capacity = c.booklet ? 4 : c.perSheet;
      const size_t sheets = (c.pages + capacity - 1) / capacity;
      ASSERT_EQ(check.job.pages.size(), c.booklet ? 2 * sheets : sheets);
      EXPECT_TRUE(check.job.options & rvjob::kOptNup);

      sheetmodel::Geometry g{};
      g.W = references[0].width;
      g.H = references[0].height;
      g.portrait = true;
      g.period = 32;
      g.black = [&](int page, long x, long y) { return references[page].Black(x, y); };
      long cols = c.perSheet == 9 ? 3 : 2, rows = c.perSheet == 4 || c.perSheet == 9 ? cols : 1;
      // A4 is fed long edge first: 4 and 9 up are turned, 2 up and booklets are not.
      g.vertical = !c.booklet && c.perSheet != 2;
      g.cw = g.vertical ? g.H : g.W;
      g.ch = g.vertical ? g.W : g.H;
      for (size_t i = 0; i < check.job.pages.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "sheet " << i);
        rvjob::PageBitmap raster;
        ASSERT_FALSE(rvjob::DecodePage(stream, check.job.pages[i], raster));
        sheetmodel::Sheet expected(0, 0);
        if (c.booklet) {
          // Front: the last page left of the first; back: the two inner pages, turned.
          const bool back = i % 2;
          expected = sheetmodel::Sheet(2 * g.cw, g.ch);
          sheetmodel::PlacePage(expected, g, back ? 2 : 3, 0, 0, back);
          sheetmodel::PlacePage(expected, g, back ? 1 : 0, g.cw, 0, back);
          for (long y = 0; y < g.ch; ++y)
            if (sheetmodel::Dash(g, (back ? g.ch : 0) + y, c.border)) expected.Or(g.cw, y);
        } else {
          const int first = static_cast<int>(i * capacity), here = std::min<int>(capacity, c.pages - first);
          const long rc = g.vertical ? rows : cols, rr = g.vertical ? cols : rows;
          std::vector<std::vector<int>> cell(rr, std::vector<int>(rc, -1));
          for (long r = 0; r < rows; ++r)
            for (long col = 0; col < cols; ++col) {
              const int slot = sheetmodel::SlotAt(order, col, r, cols, rows);
              if (slot < here) (g.vertical ? cell[col][rows - 1 - r] : cell[r][col]) = slot;
            }
          expected = sheetmodel::Sheet(rc * g.cw, rr * g.ch);
          sheetmodel::GridSheet(expected, g, cell, first, c.border);
        }
        EXPECT_EQ(sheetmodel::Differences(raster, expected), 0);
      }
    }
}

// A 2 x 2 poster: one page drawn at twice its size prints as four tiles, left to right, then
// top to bottom, each one printable page of the enlarged drawing.
TEST_F(PrintRoadTest, APosterPrintsAsFourTiles) {
  const Settings s = kSettings[0];
  SetPhysicalMemory(s.memory);
  // A tile is the printable page at 100 %.
  DRIVER_DEVMODE plain = Devmode(s);
  HDC dc = CreateDCW(u"WINSPOOL", u"RV4400", nullptr, &plain.dmPublic);
  ASSERT_TRUE(dc);
  const long tileW = GetDeviceCaps(dc, HORZRES), tileH = GetDeviceCaps(dc, VERTRES);
  DeleteDC(dc);
  DRIVER_DEVMODE dm = Devmode(s);
  dm.dmPrivate.Poster = 1;
  std::vector<Page> references;
  auto stream = Print(dm, {DrawBlackAndWhite}, &references);
  auto check = rvjob::CheckJob(stream);
  ASSERT_FALSE(check.fault) << check.fault->message;
  ASSERT_EQ(check.job.pages.size(), 4u);
  EXPECT_TRUE(check.job.options & rvjob::kOptPoster);
  const Page& page = references[0];
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(testing::Message() << "tile " << t);
    EXPECT_EQ(check.job.pages[t].number, t + 1);
    Page tile;
    tile.width = static_cast<int>(tileW);
    tile.height = static_cast<int>(tileH);
    const size_t rowBytes = (tile.width + 7) / 8;
    tile.bits.assign(rowBytes * tile.height, 0);
    const long ox = (t % 2) * tileW, oy = (t / 2) * tileH;
    for (long y = 0; y < tileH; ++y)
      for (long x = 0; x < tileW; ++x)
        if (ox + x < page.width && oy + y < page.height && page.Black(ox + x, oy + y))
          tile.bits[y * rowBytes + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    ExpectPageIs(stream, check.job.pages[t], tile, s);
  }
}

}  // namespace

namespace {

// The sample document, printed by rvprint as its own process on the test's machine.
TEST_F(PrintRoadTest, TheSampleDocumentPrintsAtEveryResolution) {
  for (const char* args : {"--resolution 300", "--resolution 600 --orientation landscape", "--resolution 1200"}) {
    SCOPED_TRACE(args);
    const auto before = winplat::spooler::PortOutput(u"LPT1:").size();
    const std::string command = "RV_MACHINE='" + root_.string() + "' '" RVPRINT "' --printer RV4400 " + args;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    auto files = winplat::spooler::PortOutput(u"LPT1:");
    ASSERT_EQ(files.size(), before + 1);
    std::ifstream in(files.back(), std::ios::binary);
    std::vector<BYTE> stream{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto check = rvjob::CheckJob(stream);
    ASSERT_FALSE(check.fault) << check.fault->message;
    ASSERT_EQ(check.job.pages.size(), 1u);
    EXPECT_TRUE(check.job.trailer);
    rvjob::PageBitmap raster;
    ASSERT_FALSE(rvjob::DecodePage(stream, check.job.pages[0], raster));
    size_t black = 0;
    for (BYTE b : raster.bits) black += b != 0;
    EXPECT_GT(black, raster.bits.size() / 50) << "the sample has text, lines and fills";
  }
}

// A watermark given by its text alone prints: the driver draws only a named one, and rvprint
// names it after its text.
TEST_F(PrintRoadTest, RvprintPrintsAWatermarkGivenByItsText) {
  auto blackPixels = [&](const std::string& args) {
    const std::string command = "RV_MACHINE='" + root_.string() + "' '" RVPRINT "' --printer RV4400 --resolution 300 " +
                                args + " > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    auto files = winplat::spooler::PortOutput(u"LPT1:");
    std::ifstream in(files.back(), std::ios::binary);
    std::vector<BYTE> stream{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto check = rvjob::CheckJob(stream);
    rvjob::PageBitmap raster;
    if (check.fault || check.job.pages.empty() || rvjob::DecodePage(stream, check.job.pages[0], raster)) {
      ADD_FAILURE() << "no page decoded";
      return 0L;
    }
    long black = 0;
    for (BYTE b : raster.bits) black += std::popcount(static_cast<unsigned>(b));
    return black;
  };
  const long plain = blackPixels("");
  const long marked = blackPixels("--set WatermarkText=DRAFT --set WatermarkSize=144");
  // 144-point capitals at 300 dpi: far more than a few thousand pixels.
  EXPECT_GT(marked, plain + 20000);
}

}  // namespace

namespace {

// Watermarks and overlays: drawn by the driver through the application's DC into every band
// of the chosen pages, against the same watermark drawn on the memory DC over the page.

DEVMODE_WATERMARK TextWatermark(WORD angle, WORD density, WORD size, const char16_t* face = u"Arial") {
  DEVMODE_WATERMARK wm;
  std::memset(&wm, 0, sizeof wm);
  std::char_traits<char16_t>::copy(wm.WatermarkName, u"Proof", 5);
  std::char_traits<char16_t>::copy(wm.WatermarkFace, face, std::char_traits<char16_t>::length(face));
  std::char_traits<char16_t>::copy(wm.WatermarkText, u"CONFIDENTIAL", 12);
  wm.WatermarkDensity = density;
  wm.WatermarkSize = size;
  wm.WatermarkStyle = 1;
  wm.WatermarkAngle = angle;
  return wm;
}

// The driver ANDs the watermark onto the page: its black is added and nothing turns white.
void DrawMerged(HDC dc, int width, int height, const std::function<void(HDC)>& draw) {
  HDC layer = CreateCompatibleDC(dc);
  HBITMAP bm = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ old = SelectObject(layer, bm);
  PatBlt(layer, 0, 0, width, height, WHITENESS);
  draw(layer);
  BitBlt(dc, 0, 0, width, height, layer, 0, 0, SRCAND);
  SelectObject(layer, old);
  DeleteObject(bm);
  DeleteDC(layer);
}

Drawing WithWatermark(Drawing page, DEVMODE_WATERMARK wm) {
  return [page, wm](HDC dc, int width, int height, int dpi) {
    if (page) page(dc, width, height, dpi);
    RECT whole = {0, 0, width, height};
    DrawMerged(dc, width, height, [&](HDC layer) { DrawWatermarkText(layer, &whole, &wm); });
  };
}

// A 1-bpp overlay: a frame and a checkerboard of 8-pixel squares, 72 dpi unless told.
std::vector<BYTE> OverlayFile(int width, int height, int bpp, int ppm) {
  const int colors = 1 << bpp, stride = (width * bpp + 31) / 32 * 4;
  const int offset = 14 + 40 + colors * 4;
  std::vector<BYTE> f(static_cast<size_t>(offset) + stride * height, 0);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f[at + i] = static_cast<BYTE>(v >> (8 * i));
  };
  f[0] = 'B', f[1] = 'M';
  put(2, static_cast<uint32_t>(f.size()), 4);
  put(10, offset, 4);
  put(14, 40, 4);
  put(18, width, 4);
  put(22, height, 4);
  put(26, 1, 2);
  put(28, bpp, 2);
  put(38, ppm, 4);
  for (int i = 0; i < colors; ++i) std::memset(&f[14 + 40 + i * 4], i * 255 / (colors - 1), 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int v;
      if (bpp == 1) {
        const bool frame = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
        v = frame || ((x / 8 + y / 8) % 2) ? 0 : 1;
      } else {
        v = (x * colors / width) ^ (y * 4 / height);  // grey steps across, shifted down the page
      }
      BYTE& b = f[offset + static_cast<size_t>(y) * stride + x * bpp / 8];
      b = static_cast<BYTE>(b | (v << (8 - bpp - (x * bpp) % 8)));
    }
  return f;
}

Drawing WithOverlay(Drawing page, std::vector<BYTE> file) {
  return [page, file](HDC dc, int width, int height, int dpi) {
    if (page) page(dc, width, height, dpi);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, file.size());
    std::memcpy(GlobalLock(memory), file.data(), file.size());
    GlobalUnlock(memory);
    PDEV pdev{};
    pdev.LogPixelsY = static_cast<DWORD>(dpi);
    OVERLAY_SETTINGS settings = {u"C:\\overlay.bmp", 1, 100};
    DrawMerged(dc, width, height, [&](HDC layer) { DrawOverlayBitmap(&pdev, layer, memory, &settings); });
    GlobalFree(memory);
  };
}

class WatermarkRoadTest : public PrintRoadTest {
 protected:
  // Prints the pages and compares each decoded page pixel for pixel with its reference.
  void ExpectPages(const DRIVER_DEVMODE& dm, const Settings& s, const std::vector<Drawing>& pages,
                   const std::vector<Drawing>& expected) {
    std::vector<Page> references;
    auto stream = Print(dm, pages, &references, {}, &expected);
    auto check = rvjob::CheckJob(stream);
    ASSERT_FALSE(check.fault) << check.fault->message;
    ASSERT_EQ(check.job.pages.size(), pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "page " << i + 1);
      rvjob::PageBitmap raster;
      ASSERT_FALSE(rvjob::DecodePage(stream, check.job.pages[i], raster));
      const Page& page = references[i];
      const bool sideways = raster.height != page.height + (s.dpi == 1200 ? 4u : 0u);
      rvjob::PageBitmap want = Expected(page, s, sideways, raster);
      size_t differing = 0;
      for (size_t b = 0; b < want.bits.size(); ++b) differing += raster.bits[b] != want.bits[b];
      EXPECT_EQ(differing, 0u) << "bytes of " << want.bits.size();
    }
  }
  void WriteOverlay(const std::vector<BYTE>& file) {
    std::ofstream out(root_ / "C" / "overlay.bmp", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  static DRIVER_DEVMODE OverlayDevmode(const Settings& s, DWORD pages) {
    DRIVER_DEVMODE dm = Devmode(s);
    dm.dmPrivate.BackgroundKind = 1;
    std::char_traits<char16_t>::copy(dm.dmPrivate.OverlayPath, u"C:\\overlay.bmp", 14);
    dm.dmPrivate.WatermarkPages = pages;
    return dm;
  }
};

TEST_F(WatermarkRoadTest, TextWatermarksArriveAtEveryAngle) {
  struct Case {
    const Settings& settings;
    WORD angle, size;
    const char16_t* face;
  } cases[] = {
      {kSettings[0], 0, 48, u"Arial"},   {kSettings[0], 45, 72, u"Arial"}, {kSettings[0], 90, 60, u"SimSun"},
      {kSettings[3], 180, 48, u"Arial"}, {kSettings[2], 270, 72, u"Arial"}, {kSettings[4], 315, 96, u"Times New Roman"},
      {kSettings[1], 360, 48, u"Arial"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.settings.name << ", " << c.angle << " degrees");
    SetPhysicalMemory(c.settings.memory);
    DRIVER_DEVMODE dm = Devmode(c.settings);
    dm.dmPrivate.Watermark = TextWatermark(c.angle, 100, c.size, c.face);
    ExpectPages(dm, c.settings, {DrawBlackAndWhite}, {WithWatermark(DrawBlackAndWhite, dm.dmPrivate.Watermark)});
  }
}

TEST_F(WatermarkRoadTest, WatermarkPagesChoosesThePages) {
  const Settings& s = kSettings[0];
  SetPhysicalMemory(s.memory);
  const Drawing blank;
  struct Case {
    DWORD selection;
    bool marked[3];
  } cases[] = {{0, {false, true, true}}, {1, {true, true, true}}, {2, {true, false, false}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "WatermarkPages " << c.selection);
    DRIVER_DEVMODE dm = Devmode(s);
    dm.dmPrivate.Watermark = TextWatermark(30, 100, 60);
    dm.dmPrivate.WatermarkPages = c.selection;
    std::vector<Drawing> expected;
    for (bool marked : c.marked) expected.push_back(marked ? WithWatermark(DrawBlackAndWhite, dm.dmPrivate.Watermark) : DrawBlackAndWhite);
    ExpectPages(dm, s, {DrawBlackAndWhite, DrawBlackAndWhite, DrawBlackAndWhite}, expected);
  }
}

TEST_F(WatermarkRoadTest, OverlaysArriveCentredOnTheChosenPages) {
  struct Case {
    const Settings& settings;
    int width, height, ppm;
    DWORD selection;
    bool marked[2];
  } cases[] = {
      {kSettings[0], 144, 96, 0, 1, {true, true}},
      {kSettings[3], 240, 160, 11811, 0, {false, true}},  // 300 dpi bitmap at 600 dpi
      {kSettings[1], 900, 700, 0, 2, {true, false}},       // larger than the page: clipped all round
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.settings.name << ", " << c.width << " x " << c.height);
    SetPhysicalMemory(c.settings.memory);
    const auto file = OverlayFile(c.width, c.height, 1, c.ppm);
    WriteOverlay(file);
    std::vector<Drawing> expected;
    for (bool marked : c.marked) expected.push_back(marked ? WithOverlay(DrawBlackAndWhite, file) : DrawBlackAndWhite);
    ExpectPages(OverlayDevmode(c.settings, c.selection), c.settings, {DrawBlackAndWhite, DrawBlackAndWhite}, expected);
  }
}

TEST_F(WatermarkRoadTest, DamagedOverlayFilesPrintThePageWithoutOverlay) {
  const Settings& s = kSettings[0];
  SetPhysicalMemory(s.memory);
  auto cut = OverlayFile(144, 96, 1, 0);
  cut.resize(cut.size() - 100);  // the size field no longer matches
  auto offset = OverlayFile(144, 96, 1, 0);
  offset[10] = offset[11] = 0xFF;  // pixels said to lie past the end
  for (const auto& file : {cut, offset}) {
    WriteOverlay(file);
    ExpectPages(OverlayDevmode(s, 1), s, {DrawBlackAndWhite}, {DrawBlackAndWhite});
  }
}

// The box of a decoded page's black pixels, in raster coordinates, and their count.
struct InkBox {
  long left = 0, top = 0, right = 0, bottom = 0, count = 0;
  double CentreX() const { return (left + right) / 2.0; }
  double CentreY() const { return (top + bottom) / 2.0; }
};

void DrawNothing(HDC, int, int, int) {}

InkBox InkOf(const rvjob::PageBitmap& raster) {
  InkBox ink{static_cast<long>(raster.width), static_cast<long>(raster.height), 0, 0, 0};
  for (uint32_t y = 0; y < raster.height; ++y)
    for (uint32_t x = 0; x < raster.width; ++x)
      if ((raster.Row(y)[x / 8] >> (7 - x % 8)) & 1) {
        ++ink.count;
        ink.left = std::min<long>(ink.left, x);
        ink.top = std::min<long>(ink.top, y);
        ink.right = std::max<long>(ink.right, x + 1);
        ink.bottom = std::max<long>(ink.bottom, y + 1);
      }
  return ink;
}

// Against a model of their own rather than the driver's drawing routines: the watermark text
// is centred on the page, its capitals stand at its size in points at the printer's
// resolution, and a grey density blackens that share of the full-black text's pixels, inside
// the text only.
TEST_F(WatermarkRoadTest, TextWatermarksSitCentredAtTheirSizeInTheirGrey) {
  struct Case {
    const Settings& settings;
    WORD size;
  } cases[] = {{kSettings[0], 72}, {kSettings[1], 96}, {kSettings[2], 144}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.settings.name << ", " << c.size << " points");
    SetPhysicalMemory(c.settings.memory);
    long pageLines = 0, pageColumns = 0;  // the page as the raster carries it
    bool sideways = false;
    auto print = [&](WORD density) {
      DRIVER_DEVMODE dm = Devmode(c.settings);
      dm.dmPrivate.Watermark = TextWatermark(0, density, c.size);
      std::vector<Page> references;
      auto stream = Print(dm, {DrawNothing}, &references);
      auto check = rvjob::CheckJob(stream);
      rvjob::PageBitmap raster;
      EXPECT_FALSE(check.fault) << check.fault->message;
      if (check.fault || check.job.pages.size() != 1 || rvjob::DecodePage(stream, check.job.pages[0], raster)) {
        ADD_FAILURE() << "no page decoded";
        return raster;
      }
      sideways = raster.height != static_cast<uint32_t>(references[0].height);
      pageLines = sideways ? references[0].width : references[0].height;
      pageColumns = sideways ? references[0].height : references[0].width;
      return raster;
    };
    const rvjob::PageBitmap full = print(100);
    const InkBox ink = InkOf(full);
    ASSERT_GT(ink.count, 1000);
    const double em = c.size * c.settings.dpi / 72.0, slack = 0.05 * em + 2;
    EXPECT_NEAR(ink.CentreX(), pageColumns / 2.0, slack);
    EXPECT_NEAR(ink.CentreY(), pageLines / 2.0, slack);
    // Capitals only: the ink stands about seven tenths of the em, across the raster when the
    // page went through sideways.
    const double capitals = sideways ? ink.right - ink.left : ink.bottom - ink.top;
    EXPECT_NEAR(capitals, 0.72 * em, 0.08 * em);

    for (WORD density : {WORD{30}, WORD{70}}) {
      SCOPED_TRACE(testing::Message() << "density " << density);
      const rvjob::PageBitmap grey = print(density);
      ASSERT_EQ(grey.bits.size(), full.bits.size());
      long inside = 0, outside = 0;
      for (size_t i = 0; i < grey.bits.size(); ++i) {
        inside += std::popcount(static_cast<unsigned>(grey.bits[i] & full.bits[i]));
        outside += std::popcount(static_cast<unsigned>(grey.bits[i] & ~full.bits[i] & 0xFF));
      }
      EXPECT_NEAR(double(inside) / ink.count, density / 100.0, 0.08);
      EXPECT_LT(outside, ink.count / 100) << "grey ink outside the text";
    }
  }
}

// Overlays against the same kind of model: the framed bitmap arrives centred, at its own
// resolution scaled to the printer's (72 dpi when the file gives none).
TEST_F(WatermarkRoadTest, OverlaysSitCentredAtTheirOwnResolution) {
  struct Case {
    const Settings& settings;
    int width, height, ppm;
    double dpi;  // the bitmap's
  } cases[] = {{kSettings[0], 144, 96, 0, 72}, {kSettings[2], 240, 160, 11811, 300}, {kSettings[1], 200, 120, 3937, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.settings.name << ", " << c.width << " x " << c.height);
    SetPhysicalMemory(c.settings.memory);
    WriteOverlay(OverlayFile(c.width, c.height, 1, c.ppm));
    std::vector<Page> references;
    auto stream = Print(OverlayDevmode(c.settings, 1), {DrawNothing}, &references);
    auto check = rvjob::CheckJob(stream);
    ASSERT_FALSE(check.fault) << check.fault->message;
    rvjob::PageBitmap raster;
    ASSERT_FALSE(rvjob::DecodePage(stream, check.job.pages[0], raster));
    const bool sideways = raster.height != static_cast<uint32_t>(references[0].height);
    const long lines = sideways ? references[0].width : references[0].height;
    const long columns = sideways ? references[0].height : references[0].width;
    const InkBox ink = InkOf(raster);
    const double f = c.settings.dpi / c.dpi;
    // The frame is the ink's box; across the raster is down the page when it went sideways.
    const double across = (sideways ? c.height : c.width) * f, down = (sideways ? c.width : c.height) * f;
    EXPECT_NEAR(ink.right - ink.left, across, 2);
    EXPECT_NEAR(ink.bottom - ink.top, down, 2);
    EXPECT_NEAR(ink.CentreX(), columns / 2.0, 2);
    EXPECT_NEAR(ink.CentreY(), lines / 2.0, 2);
  }
}

// Grey watermark text and grey overlays are halftoned: the same darkness per square inch.
TEST_F(WatermarkRoadTest, GreyWatermarksAndOverlaysKeepTheirDarkness) {
  for (const auto& [s, density] : {std::pair{kSettings[0], WORD{40}}, std::pair{kSettings[3], WORD{80}}}) {
    SCOPED_TRACE(s.name);
    SetPhysicalMemory(s.memory);
    std::vector<Page> references;
    {
      DRIVER_DEVMODE dm = Devmode(s);
      dm.dmPrivate.Watermark = TextWatermark(45, density, 144);
      // On a blank page: two halftones merged are darker than either, by how their screens meet.
      const std::vector<Drawing> expected = {WithWatermark(nullptr, dm.dmPrivate.Watermark)};
      auto stream = Print(dm, {nullptr}, &references, [](HDC) {}, &expected);
      auto check = rvjob::CheckJob(stream);
      ASSERT_FALSE(check.fault) << check.fault->message;
      rvjob::PageBitmap raster;
      ASSERT_FALSE(rvjob::DecodePage(stream, check.job.pages[0], raster));
      ExpectSameDarkness(raster, s);
    }
    const auto file = OverlayFile(288, 216, 8, 0);
    WriteOverlay(file);
    const std::vector<Drawing> expected = {WithOverlay(nullptr, file)};
    auto stream = Print(OverlayDevmode(s, 1), {nullptr}, &references, [](HDC) {}, &expected);
    auto check = rvjob::CheckJob(stream);
    ASSERT_FALSE(check.fault) << check.fault->message;
    rvjob::PageBitmap raster;
    ASSERT_FALSE(rvjob::DecodePage(stream, check.job.pages[0], raster));
    ExpectSameDarkness(raster, s);
  }
}

}  // namespace
