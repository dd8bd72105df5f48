/*
 * Draws the pages of a print job on a printer DC: a fixed sample page, text files in Courier New
 * split into pages, and BMP files each scaled to fit one page. Every position goes through
 * Page::At, which turns hundredths of an inch into device pixels. Each Print function starts and
 * ends its own pages inside a document the caller has already started. It adds one to *pages for
 * each page it ends, and on a GDI failure returns false with the message built by Fail.
 */
#include "rvprint.h"

#include <winplat/text/codepage.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rvprint {

namespace {

struct Page {
  int dpi, width, height;
  // Hundredths of an inch to pixels, rounded: at 600 dpi At(50) is 300. The vertical resolution
  // serves both axes.
  int At(double hundredths) const { return static_cast<int>(std::lround(hundredths * dpi / 100.0)); }
};

Page PageOf(HDC dc) {
  return Page{std::max(1, GetDeviceCaps(dc, LOGPIXELSY)), GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
}

HFONT Font(const Page& p, const char16_t* face, double points, int angleTenths, int weight = FW_NORMAL,
           bool italic = false) {
  // A negative height asks GDI for the character height rather than the cell height: 12 points at
  // 600 dpi gives -100. Escapement and orientation both take the angle in tenths of a degree.
  return CreateFontW(-static_cast<int>(std::lround(points * p.dpi / 72.0)), 0, angleTenths, angleTenths, weight,
                     italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

void Text(HDC dc, int x, int y, const std::u16string& s) { TextOutW(dc, x, y, s.c_str(), static_cast<int>(s.size())); }

// The whole file, or false with a message: a folder or an unreadable file is refused
// before anything is printed.
bool ReadWhole(const std::string& path, std::string* bytes, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    *error = path + (std::filesystem::exists(path, ec) ? ": not a file" : ": no such file");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  // Inserting a stream buffer that yields no characters sets failbit, so an empty file also
  // arrives here, and the size test below accepts it.
  if (!in || !(all << in.rdbuf())) {
    // An empty file reads nothing and is still a file.
    if (in && std::filesystem::file_size(path, ec) == 0 && !ec) return bytes->clear(), true;
    *error = "cannot read " + path;
    return false;
  }
  *bytes = std::move(all).str();
  return true;
}

bool Fail(std::string* error, const std::string& what) {
  *error = what + " (error " + std::to_string(GetLastError()) + ")";
  return false;
}

}  // namespace

bool PrintSample(HDC dc, int* pages, std::string* error) {
  if (StartPage(dc) <= 0) return Fail(error, "StartPage failed");
  Page p = PageOf(dc);
  SetBkMode(dc, TRANSPARENT);
  // Text in several faces and sizes, then turned.
  struct Line {
    const char16_t* face;
    double points;
    int weight;
    bool italic;
  } lines[] = {{u"Arial", 24, FW_BOLD, false},      {u"Times New Roman", 14, FW_NORMAL, false},
               {u"Times New Roman", 14, FW_NORMAL, true}, {u"Courier New", 10, FW_NORMAL, false},
               {u"MS Shell Dlg", 8, FW_NORMAL, false}, {u"SimSun", 12, FW_NORMAL, false}};
  int y = p.At(50);
  for (const auto& l : lines) {
    HFONT f = Font(p, l.face, l.points, 0, l.weight, l.italic);
    HGDIOBJ old = SelectObject(dc, f);
    // Two digits of the point size: 24 gives "24" and 8 gives "08".
    std::u16string s = std::u16string(l.face) + u" " + std::u16string(1, u'0' + static_cast<int>(l.points) / 10) +
                       std::u16string(1, u'0' + static_cast<int>(l.points) % 10) + u" pt: The quick brown fox";
    if (std::u16string(l.face) == u"SimSun") s += u" \u6253\u5370\u6D4B\u8BD5";
    Text(dc, p.At(50), y, s);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    y += tm.tmHeight + tm.tmExternalLeading;
    SelectObject(dc, old);
    DeleteObject(f);
  }
  // Four labels turned about one point; the longest reach decides what may come below.
  const int fanX = p.At(600), fanY = p.At(250);
  int reach = 0;
  // Escapements of 45, 90, 180 and 270 degrees; angle / 900 gives the digits 0, 1, 2 and 3 in the
  // labels, and the 270-degree label runs downwards from the point.
  for (int angle : {450, 900, 1800, 2700}) {
    HFONT f = Font(p, u"Arial", 12, angle);
    HGDIOBJ old = SelectObject(dc, f);
    const std::u16string label = u"  angle " + std::u16string(1, u'0' + angle / 900) + u" quarter";
    SIZE extent{};
    GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &extent);
    // Width plus height bounds how far a turned label can reach from the point at any angle;
    // imageTop below uses it to keep the picture clear of the fan.
    reach = std::max(reach, static_cast<int>(extent.cx + extent.cy));
    Text(dc, fanX, fanY, label);
    SelectObject(dc, old);
    DeleteObject(f);
  }
  // Lines of several pens.
  int top = y + p.At(20);
  struct PenCase {
    int style, width;
  } pens[] = {{PS_SOLID, 0}, {PS_DASH, 1}, {PS_DOT, 1}, {PS_DASHDOT, 1}, {PS_SOLID, p.At(2)}, {PS_SOLID, p.At(5)}};
  for (size_t i = 0; i < std::size(pens); ++i) {
    // Width 0 draws one device pixel. The dashed and dotted pens keep width 1, because GDI draws
    // styled pens wider than one pixel as solid.
    HPEN pen = CreatePen(pens[i].style, pens[i].width, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, p.At(50), top + p.At(10) * static_cast<int>(i), nullptr);
    LineTo(dc, p.At(450), top + p.At(10) * static_cast<int>(i) + p.At(5));
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  // Shapes with solid and hatched brushes.
  int row = top + p.At(80);
  HBRUSH brushes[] = {CreateSolidBrush(RGB(0, 0, 0)),          CreateSolidBrush(RGB(128, 128, 128)),
                      CreateHatchBrush(HS_HORIZONTAL, 0),      CreateHatchBrush(HS_VERTICAL, 0),
                      CreateHatchBrush(HS_FDIAGONAL, 0),       CreateHatchBrush(HS_BDIAGONAL, 0),
                      CreateHatchBrush(HS_CROSS, 0),           CreateHatchBrush(HS_DIAGCROSS, 0)};
  for (int i = 0; i < 8; ++i) {
    HGDIOBJ old = SelectObject(dc, brushes[i]);
    // Four shapes a row, 0.9 inch apart with 0.75 inch sides; i / 4 picks the row, so brushes 0 to
    // 3 fill the first row and 4 to 7 the second.
    int x = p.At(50 + 90 * (i % 4)), yy = row + p.At(90) * (i / 4), s = p.At(75);
    switch (i % 4) {
      case 0: Rectangle(dc, x, yy, x + s, yy + s); break;
      case 1: Ellipse(dc, x, yy, x + s, yy + s); break;
      case 2: RoundRect(dc, x, yy, x + s, yy + s, s / 3, s / 3); break;
      default: {
        POINT tri[] = {{x + s / 2, yy}, {x + s, yy + s}, {x, yy + s}};
        Polygon(dc, tri, 3);
      }
    }
    SelectObject(dc, old);
    DeleteObject(brushes[i]);
  }
  // A colour image: hue across, brightness down.
  const int w = 64, h = 48;
  // 64 pixels of 3 bytes make 192-byte rows, already a multiple of 4 as DIB rows must be; another
  // width would need each row padded to a multiple of 4.
  std::vector<BYTE> px(static_cast<size_t>(w) * h * 3);
  for (int yy = 0; yy < h; ++yy)
    for (int x = 0; x < w; ++x) {
      // hue runs from 0 to 6 across the width, and v from 1 at the top down to 1/48 at the bottom.
      // Red is full below hue 1 and above 5 and gone from 2 to 4, green is full from 1 to 3, and
      // blue from 3 to 5.
      double hue = x * 6.0 / w, v = 1.0 - yy / double(h);
      double r = std::clamp(std::fabs(hue - 3) - 1, 0.0, 1.0), g = std::clamp(2 - std::fabs(hue - 2), 0.0, 1.0),
             b = std::clamp(2 - std::fabs(hue - 4), 0.0, 1.0);
      BYTE* q = &px[(static_cast<size_t>(yy) * w + x) * 3];
      q[0] = static_cast<BYTE>(b * v * 255);
      q[1] = static_cast<BYTE>(g * v * 255);
      q[2] = static_cast<BYTE>(r * v * 255);
    }
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  SetStretchBltMode(dc, HALFTONE);
  // Beside the shapes, and below the label turned downwards.
  const int imageTop = std::max(row, fanY + reach + p.At(10));
  StretchDIBits(dc, p.At(450), imageTop, p.At(300), p.At(225), 0, 0, w, h, px.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
  if (EndPage(dc) <= 0) return Fail(error, "EndPage failed");
  ++*pages;
  return true;
}

bool PrintTextFile(HDC dc, const std::string& path, int* pages, std::string* error) {
  std::string bytes;
  if (!ReadWhole(path, &bytes, error)) return false;
  std::u16string text = winplat::AnsiToWide(bytes);
  Page p = PageOf(dc);
  HFONT f = Font(p, u"Courier New", 10, 0);
  int margin = p.At(50);
  bool ok = true, open = false;
  int y = 0, lineHeight = 0;
  size_t at = 0;
  // The `!open` term lets an empty file print one blank page: the first pass starts a page, draws
  // an empty line, sets at to 1 and ends the page. A trailing newline adds no line: after "a\n" at
  // is 2, the size, and the loop stops.
  while (ok && (at < text.size() || !open)) {
    if (!open) {
      if (StartPage(dc) <= 0) return Fail(error, "StartPage failed");
      open = true;
      SelectObject(dc, f);
      SetBkMode(dc, TRANSPARENT);
      TEXTMETRICW tm{};
      GetTextMetricsW(dc, &tm);
      lineHeight = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
      y = margin;
    }
    size_t end = text.find(u'\n', at);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    // Tabs and form feeds print as one space each, so no tab stops are kept and a form feed does
    // not start a page.
    for (auto& c : line)
      if (c == u'\t' || c == u'\f') c = u' ';
    Text(dc, margin, y, line);
    at = end + 1;
    y += lineHeight;
    // Ends the page when another line would cross the bottom margin. With margin 300 and
    // lineHeight 100 on a 6600-pixel page, y reaches 6300 after 60 lines, and 6400 > 6300 breaks.
    if (y + lineHeight > p.height - margin || at >= text.size()) {
      // The stock font is selected before EndPage, so `f` is no longer in the DC when it is
      // deleted.
      SelectObject(dc, GetStockObject(SYSTEM_FONT));
      ok = EndPage(dc) > 0;
      if (ok) ++*pages;
      open = false;
      if (at >= text.size()) break;
    }
  }
  DeleteObject(f);
  if (!ok) return Fail(error, "EndPage failed");
  return true;
}

bool PrintImageFile(HDC dc, const std::string& path, int* pages, std::string* error) {
  std::string bytes;
  if (!ReadWhole(path, &bytes, error)) return false;
  std::vector<BYTE> file(bytes.begin(), bytes.end());
  BITMAPFILEHEADER fh;
  BITMAPINFOHEADER ih;
  auto bad = [&](const char* why) {
    *error = path + ": " + why;
    return false;
  };
  if (file.size() < sizeof fh + sizeof ih) return bad("too short for a BMP file");
  std::memcpy(&fh, file.data(), sizeof fh);
  std::memcpy(&ih, file.data() + sizeof fh, sizeof ih);
  if (fh.bfType != 0x4D42) return bad("not a BMP file");
  if (ih.biSize < sizeof ih || ih.biSize > file.size() - sizeof fh) return bad("bad header size");
  if (ih.biWidth <= 0 || ih.biHeight == 0 || ih.biHeight == INT32_MIN || ih.biPlanes != 1 ||
      (ih.biCompression != BI_RGB && ih.biCompression != BI_BITFIELDS))
    return bad("unsupported BMP layout");
  int bpp = ih.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return bad("unsupported depth");
  uint64_t height = ih.biHeight < 0 ? -static_cast<int64_t>(ih.biHeight) : ih.biHeight;
  // Rows are padded to 4 bytes: width 10 at 24 bits is 240 bits, rounded up to 256, which is 32
  // bytes.
  uint64_t stride = ((static_cast<uint64_t>(ih.biWidth) * bpp + 31) / 32) * 4;
  // Colour-table entries for 8 bits or fewer: biClrUsed when it is set and below 2^bpp, else the
  // full 2^bpp. So 8 bits with biClrUsed 0 takes 256 entries, 1024 bytes; deeper pixels have none.
  uint64_t colors = bpp <= 8 ? (ih.biClrUsed && ih.biClrUsed < (1u << bpp) ? ih.biClrUsed : (1u << bpp)) : 0;
  if (ih.biClrUsed > 256) return bad("bad colour count");
  // A 40-byte header with BI_BITFIELDS is followed by three 4-byte masks, counted here as 12
  // bytes.
  uint64_t infoBytes = ih.biSize + colors * 4 + (ih.biCompression == BI_BITFIELDS && ih.biSize == 40 ? 12 : 0);
  if (sizeof fh + infoBytes > file.size()) return bad("colour table passes the end of the file");
  // bfOffBits is checked against the file size first, so `file.size() - fh.bfOffBits` cannot wrap.
  if (fh.bfOffBits < sizeof fh + infoBytes || fh.bfOffBits > file.size() ||
      stride * height > file.size() - fh.bfOffBits)
    return bad("pixels pass the end of the file");
  // The header and colours copied out aligned, as GDI takes them.
  std::vector<BYTE> info(infoBytes);
  std::memcpy(info.data(), file.data() + sizeof fh, infoBytes);
  Page p = PageOf(dc);
  int margin = p.At(50);
  // Largest scale that fits both ways inside the margins with the aspect kept: 4500 free pixels
  // across allow 4.5 for a 1000-pixel-wide image, unless the height allows less.
  double fit = std::min((p.width - 2.0 * margin) / ih.biWidth, (p.height - 2.0 * margin) / double(height));
  int w = std::max(1, static_cast<int>(ih.biWidth * fit)), h = std::max(1, static_cast<int>(height * fit));
  if (StartPage(dc) <= 0) return Fail(error, "StartPage failed");
  SetStretchBltMode(dc, HALFTONE);
  int lines = StretchDIBits(dc, (p.width - w) / 2, (p.height - h) / 2, w, h, 0, 0, ih.biWidth, static_cast<int>(height),
                            file.data() + fh.bfOffBits, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                            SRCCOPY);
  // The page is ended and counted before the drawing result is checked, so a refused image still
  // adds a page.
  if (EndPage(dc) <= 0) return Fail(error, "EndPage failed");
  ++*pages;
  if (lines <= 0) return bad("GDI refused the image");
  return true;
}

}  // namespace rvprint
