// Palettes (EngCreatePalette) and colour translation objects (XLATEOBJ).
#include <winplat/gdi/engine_objects.h>

#include <atomic>
#include <bit>
#include <map>

namespace winplat::engine {

ULONG NextUniq() {
  static std::atomic<ULONG> next{1};
  ULONG v = next++;
  if (v == 0) v = next++;
  return v;
}

namespace {

ULONG Extract(ULONG pixel, ULONG mask) {
  if (!mask) return 0;
  int shift = std::countr_zero(mask);
  int width = std::popcount(mask);
  ULONG v = (pixel & mask) >> shift;
  if (width >= 8) return v >> (width - 8);
  ULONG maxv = (1u << width) - 1;
  return (v * 255 + maxv / 2) / maxv;
}

ULONG Insert(ULONG v8, ULONG mask) {
  if (!mask) return 0;
  int shift = std::countr_zero(mask);
  int width = std::popcount(mask);
  ULONG v = width >= 8 ? (v8 << (width - 8)) : (v8 >> (8 - width));
  return (v << shift) & mask;
}

}  // namespace

ULONG Palette::ToRgb(ULONG pixel) const {
  switch (mode) {
    case PAL_INDEXED: return pixel < colors.size() ? (colors[pixel] & 0xFFFFFF) : 0;
    case PAL_RGB: return pixel & 0xFFFFFF;
    case PAL_BGR: return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
    case PAL_BITFIELDS: return Extract(pixel, red) | (Extract(pixel, green) << 8) | (Extract(pixel, blue) << 16);
    default: return pixel & 0xFFFFFF;
  }
}

ULONG Palette::FromRgb(ULONG rgb) const {
  ULONG r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  switch (mode) {
    case PAL_INDEXED: {
      ULONG best = 0;
      long bestd = -1;
      for (size_t i = 0; i < colors.size(); ++i) {
        ULONG c = colors[i];
        long dr = long(c & 0xFF) - long(r), dg = long((c >> 8) & 0xFF) - long(g), db = long((c >> 16) & 0xFF) - long(b);
        long d = dr * dr * 30 + dg * dg * 59 + db * db * 11;
        if (bestd < 0 || d < bestd) {
          bestd = d;
          best = static_cast<ULONG>(i);
          if (d == 0) break;
        }
      }
      return best;
    }
    case PAL_RGB: return rgb & 0xFFFFFF;
    case PAL_BGR: return (r << 16) | (g << 8) | b;
    case PAL_BITFIELDS: return Insert(r, red) | Insert(g, green) | Insert(b, blue);
    default: return rgb & 0xFFFFFF;
  }
}

bool Palette::SameAs(const Palette& o) const {
  if (mode != o.mode) return false;
  if (mode == PAL_INDEXED) {
    if (colors.size() != o.colors.size()) return false;
    for (size_t i = 0; i < colors.size(); ++i)
      if ((colors[i] & 0xFFFFFF) != (o.colors[i] & 0xFFFFFF)) return false;
    return true;
  }
  if (mode == PAL_BITFIELDS) return red == o.red && green == o.green && blue == o.blue;
  return true;
}

std::shared_ptr<Palette> MakePalette(ULONG mode, ULONG count, const ULONG* colors, ULONG r, ULONG g, ULONG b) {
  auto p = std::make_shared<Palette>();
  p->mode = mode;
  if (mode == PAL_INDEXED && colors) p->colors.assign(colors, colors + count);
  p->red = r;
  p->green = g;
  p->blue = b;
  return p;
}

std::shared_ptr<Palette> FindPalette(HPALETTE hpal) {
  return LookupHandle<Palette>(hpal, HandleKind::GdiObject);
}

std::shared_ptr<Palette> DefaultPalette(ULONG format) {
  static const std::shared_ptr<Palette> palettes[] = {
      [] {
        ULONG c[2] = {0x000000, 0xFFFFFF};
        return MakePalette(PAL_INDEXED, 2, c, 0, 0, 0);
      }(),
      [] {
        ULONG c[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
                       0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
        return MakePalette(PAL_INDEXED, 16, c, 0, 0, 0);
      }(),
      [] {
        // The 16 VGA colours, a 6x6x6 cube and a grey ramp; white last, as a device palette must.
        std::vector<ULONG> c(256);
        ULONG vga[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
                         0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
        for (int i = 0; i < 16; ++i) c[i] = vga[i];
        int k = 16;
        for (int r = 0; r < 6; ++r)
          for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) c[k++] = ULONG(r * 51) | ULONG(g * 51) << 8 | ULONG(b * 51) << 16;
        for (int i = 0; k < 255; ++i, ++k) {
          ULONG v = ULONG(8 + i * 10);
          c[k] = v | v << 8 | v << 16;
        }
        c[255] = 0xFFFFFF;
        return MakePalette(PAL_INDEXED, 256, c.data(), 0, 0, 0);
      }(),
      MakePalette(PAL_BITFIELDS, 0, nullptr, 0xF800, 0x07E0, 0x001F),
      MakePalette(PAL_BGR, 0, nullptr, 0, 0, 0),
  };
  switch (format) {
    case BMF_1BPP: return palettes[0];
    case BMF_4BPP: return palettes[1];
    case BMF_8BPP: return palettes[2];
    case BMF_16BPP: return palettes[3];
    default: return palettes[4];
  }
}

// ---- XLATEOBJ -------------------------------------------------------------------------------
namespace {

struct XlateObject {
  XLATEOBJ xo{};
  std::shared_ptr<Palette> source, dest;
  std::vector<ULONG> table;
};

std::mutex g_xlateMutex;
std::map<const XLATEOBJ*, std::unique_ptr<XlateObject>>& Xlates() {
  static std::map<const XLATEOBJ*, std::unique_ptr<XlateObject>> m;
  return m;
}

XlateObject* FindXlate(const XLATEOBJ* pxlo) {
  std::lock_guard lock(g_xlateMutex);
  auto it = Xlates().find(pxlo);
  return it == Xlates().end() ? nullptr : it->second.get();
}

}  // namespace

XLATEOBJ* CreateXlate(std::shared_ptr<Palette> source, std::shared_ptr<Palette> dest) {
  auto x = std::make_unique<XlateObject>();
  x->source = source;
  x->dest = dest;
  x->xo.iUniq = NextUniq();
  x->xo.iSrcType = static_cast<USHORT>(source ? source->mode : 0);
  x->xo.iDstType = static_cast<USHORT>(dest ? dest->mode : 0);
  if (!source || !dest || source->SameAs(*dest)) {
    x->xo.flXlate = XO_TRIVIAL;
  } else if (source->mode == PAL_INDEXED) {
    for (ULONG c : source->colors) x->table.push_back(dest->FromRgb(c));
    x->xo.flXlate = XO_TABLE;
    x->xo.cEntries = static_cast<ULONG>(x->table.size());
    x->xo.pulXlate = x->table.data();
  }
  if (dest && dest->mode == PAL_INDEXED && dest->colors.size() == 2) x->xo.flXlate |= XO_TO_MONO;
  XLATEOBJ* p = &x->xo;
  std::lock_guard lock(g_xlateMutex);
  Xlates()[p] = std::move(x);
  return p;
}

void DeleteXlate(XLATEOBJ* pxlo) {
  std::unique_ptr<XlateObject> gone;
  std::lock_guard lock(g_xlateMutex);
  auto it = Xlates().find(pxlo);
  if (it != Xlates().end()) {
    gone = std::move(it->second);
    Xlates().erase(it);
  }
}

std::shared_ptr<Palette> XlateSource(const XLATEOBJ* pxlo) {
  auto* x = FindXlate(pxlo);
  return x ? x->source : nullptr;
}
std::shared_ptr<Palette> XlateDest(const XLATEOBJ* pxlo) {
  auto* x = FindXlate(pxlo);
  return x ? x->dest : nullptr;
}

}  // namespace winplat::engine

using namespace winplat::engine;

ENGAPI HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                          FLONG flBlue) {
  bool ok = false;
  switch (iMode) {
    case PAL_INDEXED: ok = cColors > 0 && cColors <= 65536 && pulColors; break;
    case PAL_BITFIELDS: ok = (flRed | flGreen | flBlue) != 0; break;
    case PAL_RGB:
    case PAL_BGR:
    case PAL_CMYK: ok = true; break;
  }
  if (!ok) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = MakePalette(iMode, cColors, pulColors, flRed, flGreen, flBlue);
  HPALETTE h = winplat::AddHandle<HPALETTE>(p);
  p->handle = h;
  return h;
}

ENGAPI BOOL APIENTRY EngDeletePalette(HPALETTE hpal) {
  if (!FindPalette(hpal)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  winplat::HandleTable::Instance().Remove(winplat::HandleId(hpal), winplat::HandleKind::GdiObject);
  return TRUE;
}

ENGAPI ULONG APIENTRY PALOBJ_cGetColors(PVOID ppalo, ULONG iStart, ULONG cColors, ULONG* pulColors) {
  // GDI passes the palette handle as the PALOBJ.
  auto p = FindPalette(static_cast<HPALETTE>(ppalo));
  if (!p || p->mode != PAL_INDEXED || !pulColors) return 0;
  ULONG n = 0;
  for (ULONG i = iStart; i < p->colors.size() && n < cColors; ++i) pulColors[n++] = p->colors[i];
  return n;
}

ENGAPI ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
  if (!pxlo || (pxlo->flXlate & XO_TRIVIAL)) return iColor;
  if ((pxlo->flXlate & XO_TABLE) && pxlo->pulXlate) return iColor < pxlo->cEntries ? pxlo->pulXlate[iColor] : 0;
  auto src = XlateSource(pxlo), dst = XlateDest(pxlo);
  if (src && dst) return dst->FromRgb(src->ToRgb(iColor));
  return iColor;
}

ENGAPI ULONG* APIENTRY XLATEOBJ_piVector(XLATEOBJ* pxlo) {
  return pxlo && (pxlo->flXlate & XO_TABLE) ? pxlo->pulXlate : nullptr;
}

ENGAPI ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal) {
  if (!pxlo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::shared_ptr<Palette> p;
  if (iPal == XO_SRCPALETTE || iPal == XO_SRCBITFIELDS)
    p = XlateSource(pxlo);
  else if (iPal == XO_DESTPALETTE || iPal == XO_DESTDCPALETTE || iPal == XO_DESTBITFIELDS)
    p = XlateDest(pxlo);
  if (!p) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<ULONG> entries;
  if (iPal == XO_SRCBITFIELDS || iPal == XO_DESTBITFIELDS) {
    if (p->mode != PAL_BITFIELDS) return 0;
    entries = {p->red, p->green, p->blue};
  } else if (p->mode == PAL_INDEXED) {
    entries = p->colors;
  } else {
    return 0;
  }
  if (!pPal) return static_cast<ULONG>(entries.size());
  ULONG n = 0;
  for (; n < cPal && n < entries.size(); ++n) pPal[n] = entries[n];
  return n;
}
