#include "text_pages.h"

#include <win/windows.h>
#include <winplat/gdi/engine_font.h>
#include <winplat/gdi/engine_objects.h>

#include <cmath>

namespace rvjbig {

using namespace winplat::engine;

namespace {

// Prose with the letter mix, word lengths and punctuation of running text.
const char16_t kProse[] =
    u"It was the best of times for the small print shop on the corner of Mill Street, and the "
    u"owner knew it. Orders came in every morning: letters, invoices, forms with boxes and lines, "
    u"menus for the three restaurants across the square, and now and then a thesis of four hundred "
    u"pages that had to be ready by Friday. The old machine in the back room printed eight pages a "
    u"minute, when it printed at all; the new one, bought in March, did forty, quietly, and never "
    u"jammed on the heavy paper. \"Quality first,\" the owner said to every new apprentice, \"then "
    u"speed, then price.\" Nobody believed the order of the last two. In 1998 the shop had moved "
    u"twice; by 2004 it employed six people (two of them part-time) and kept accounts for 1,250 "
    u"customers. Jobs were logged by number, date and size: #4711, 12/03, 250 x A4; #4712, 12/03, "
    u"40 x A3 - and so on, page after page of careful handwriting until the computer took over. ";

const TextFace kFaces[] = {
    {"times11", u"Times New Roman", 11, FW_NORMAL, false},
    {"times8", u"Times New Roman", 8, FW_NORMAL, false},
    {"arial10", u"Arial", 10, FW_NORMAL, false},
    {"arial14b", u"Arial", 14, FW_BOLD, false},
    {"courier10", u"Courier New", 10, FW_NORMAL, false},
    {"times12i", u"Times New Roman", 12, FW_NORMAL, true},
};

}  // namespace

const std::vector<TextFace>& TextFaces() {
  static const std::vector<TextFace> faces(std::begin(kFaces), std::end(kFaces));
  return faces;
}

const TextFace* FindTextFace(const std::string& name) {
  for (const TextFace& f : TextFaces())
    if (name == f.name) return &f;
  return nullptr;
}

Page RenderTextPage(const TextFace& face, DWORD dpi) {
  Page page = BlackPage(A4RowBytes(dpi), A4Height(dpi));  // all ones: white on the surface
  const LONG width = (LONG)std::lround(210.0 / 25.4 * dpi), height = (LONG)page.height;
  ULONG mono[2] = {0, 0xFFFFFF};
  DEVINFO dev{};
  dev.hpalDefault = EngCreatePalette(PAL_INDEXED, 2, mono, 0, 0, 0);
  DRVENABLEDATA ded{DDI_DRIVER_VERSION_NT4, 0, nullptr};
  GDIINFO gdi{};
  HDEV hdev = CreateDevice(&ded, nullptr, &gdi, &dev);
  HBITMAP hbm = EngCreateBitmap(SIZEL{(LONG)page.Width(), height}, (LONG)page.rowBytes, BMF_1BPP, BMF_TOPDOWN,
                                page.bits.data());
  EngAssociateSurface(reinterpret_cast<HSURF>(hbm), hdev, 0);
  SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(hbm));
  BrushSpec spec;
  BRUSHOBJ* black = CreateBrush(spec, so);

  const LONG margin = (LONG)dpi, em = (LONG)std::lround(face.points * dpi / 72.0);
  const LONG lineHeight = em * 23 / 20;
  const std::u16string prose(kProse);
  size_t at = 0;
  for (LONG baseline = margin + em; baseline + em / 4 < height - margin; baseline += lineHeight) {
    // As many whole words as fit between the margins.
    TextRequest r;
    r.face = face.face;
    r.emHeight = em;
    r.weight = face.weight;
    r.italic = face.italic;
    r.origin = POINTL{margin, baseline - em * 4 / 5};
    size_t end = at;
    for (size_t next = prose.find(u' ', at + 1); next != std::u16string::npos; next = prose.find(u' ', next + 1)) {
      r.text = prose.substr(at, next - at);
      TextMetricsPx m;
      if (!MeasureText(r, &m) || m.advance > width - 2 * margin) break;
      end = next;
    }
    if (end == at) end = prose.find(u' ', at + 1);  // a word longer than the line
    r.text = prose.substr(at, end - at);
    at = end + 1 < prose.size() ? end + 1 : 0;
    FONTOBJ* fo = nullptr;
    STROBJ* str = CreateStringObject(r, &fo);
    if (!str) continue;
    EngTextOut(so, str, fo, nullptr, nullptr, nullptr, black, nullptr, nullptr, (R2_COPYPEN << 8) | R2_COPYPEN);
    DeleteStringObject(str);
  }
  DeleteBrush(black);
  EngUnlockSurface(so);
  EngDeleteSurface(reinterpret_cast<HSURF>(hbm));
  DeleteDevice(hdev);
  EngDeletePalette(dev.hpalDefault);
  // The coder's polarity: 1 is black.
  for (BYTE& b : page.bits) b = (BYTE)~b;
  return page;
}

}  // namespace rvjbig
