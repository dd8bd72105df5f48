// Bitmaps: device-dependent and DIB sections over engine surfaces, DIB conversion in and
// out, and LoadBitmap from a module's resources.
#include <winplat/gdi/gdi_dc.h>
#include <winplat/modules/resources.h>

#include <cstring>

using namespace winplat;
using namespace winplat::gdi;

namespace winplat::gdi {

// Unlocks the SURFOBJ locked by MakeBitmap and deletes its handle. The engine surface is freed
// once both of its references are gone.
BitmapObject::~BitmapObject() {
  if (so) EngUnlockSurface(so);
  if (surface) EngDeleteSurface(surface);
}

// The inverse of BitsPerPixel. It returns 0 for any depth the engine can't represent.
ULONG FormatOfBpp(int bpp) {
  switch (bpp) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 16: return BMF_16BPP;
    case 24: return BMF_24BPP;
    case 32: return BMF_32BPP;
    default: return 0;
  }
}

// Creates an engine bitmap with owned, zeroed, DWORD-aligned rows and keeps it locked for the
// object's lifetime, so so stays valid. The palette is also registered with the surface so engine
// drawing resolves colours through it.
std::shared_ptr<BitmapObject> MakeBitmap(LONG width, LONG height, int bpp, std::shared_ptr<engine::Palette> palette,
                                         bool topDown) {
  ULONG format = FormatOfBpp(bpp);
  // Rejects more than 2^34 bits, which is 2 GiB of pixels, before any stride arithmetic.
  if (!format || width <= 0 || height <= 0 || static_cast<uint64_t>(width) * height * bpp > (1ull << 34)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Uses the DIB row rule: width times bpp, rounded up to 32 bits. For example, 10 pixels at 24bpp
  // is 240 bits, which becomes 32 bytes.
  LONG stride = static_cast<LONG>(((static_cast<int64_t>(width) * bpp + 31) / 32) * 4);
  HBITMAP h = EngCreateBitmap(SIZEL{width, height}, stride, format, topDown ? BMF_TOPDOWN : 0, nullptr);
  if (!h) return nullptr;
  auto b = std::make_shared<BitmapObject>();
  b->surface = reinterpret_cast<HSURF>(h);
  b->so = EngLockSurface(b->surface);
  b->bpp = bpp;
  b->palette = palette ? palette : engine::DefaultPalette(format);
  engine::SetSurfacePalette(b->surface, b->palette);
  return b;
}

// Accepts only uncompressed RGB at a supported depth, or BI_BITFIELDS at 16 or 32bpp. It outputs
// the pixel byte count and the byte size of the header plus its colour table and masks.
bool DibSizes(const BITMAPINFOHEADER& h, size_t* bitsBytes, size_t* headerBytes) {
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 4096 || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biPlanes != 1)
    return false;
  int bpp = h.biBitCount;
  if (!FormatOfBpp(bpp)) return false;
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) return false;
  // A negative height means a top-down DIB, so its magnitude is used for the size.
  uint64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  uint64_t stride = ((static_cast<uint64_t>(h.biWidth) * bpp + 31) / 32) * 4;
  uint64_t total = stride * height;
  if (total > 0x7FFFFFFF) return false;
  size_t colors = 0;
  // Indexed DIBs use biClrUsed entries when that is smaller than the full table, otherwise 2^bpp.
  // For example, 4bpp with biClrUsed 0 gives 16 entries, or 64 bytes.
  if (bpp <= 8) colors = h.biClrUsed && h.biClrUsed < (1u << bpp) ? h.biClrUsed : (1u << bpp);
  if (h.biClrUsed > 256) return false;
  size_t header = h.biSize + colors * sizeof(RGBQUAD);
  // With a plain BITMAPINFOHEADER, the three bitfield masks follow it as 12 extra bytes. Larger
  // headers carry the masks inside themselves.
  if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER)) header += 12;
  *bitsBytes = static_cast<size_t>(total);
  *headerBytes = header;
  return true;
}

// Reads the colour table or masks at biSize bytes past the start of info, so the header should
// first pass DibSizes.
std::shared_ptr<engine::Palette> DibPalette(const BITMAPINFO* info, UINT usage) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int bpp = h.biBitCount;
  const BYTE* table = reinterpret_cast<const BYTE*>(info) + h.biSize;
  if (bpp <= 8) {
    size_t n = h.biClrUsed && h.biClrUsed < (1u << bpp) ? h.biClrUsed : (1u << bpp);
    std::vector<ULONG> colors(n);
    for (size_t i = 0; i < n; ++i) {
      if (usage == DIB_PAL_COLORS) {
        // No logical palettes here: indices read as greys spread over the range.
        ULONG g = static_cast<ULONG>(i * 255 / (n > 1 ? n - 1 : 1));
        colors[i] = g | g << 8 | g << 16;
      } else {
        RGBQUAD q;
        std::memcpy(&q, table + i * 4, 4);
        // RGBQUAD stores blue, green and red. The palette entry packs red into the low byte.
        colors[i] = q.rgbRed | (q.rgbGreen << 8) | (q.rgbBlue << 16);
      }
    }
    return engine::MakePalette(PAL_INDEXED, static_cast<ULONG>(n), colors.data(), 0, 0, 0);
  }
  if (h.biCompression == BI_BITFIELDS) {
    DWORD m[3];
    std::memcpy(m, table, 12);
    // A zero mask yields null, which callers report as ERROR_INVALID_PARAMETER.
    if (!m[0] || !m[1] || !m[2]) return nullptr;
    return engine::MakePalette(PAL_BITFIELDS, 0, nullptr, m[0], m[1], m[2]);
  }
  if (bpp == 16) return engine::MakePalette(PAL_BITFIELDS, 0, nullptr, 0x7C00, 0x03E0, 0x001F);
  return engine::DefaultPalette(FormatOfBpp(bpp));
}

// A bitsSize of 0 means the length is unknown and skips the size check. Rows are copied into a
// top-down bitmap, and a bottom-up source is flipped.
std::shared_ptr<BitmapObject> BitmapFromDib(const BITMAPINFO* info, const void* bits, size_t bitsSize, UINT usage) {
  size_t need = 0, header = 0;
  if (!info || !bits || !DibSizes(info->bmiHeader, &need, &header) || (bitsSize && bitsSize < need)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  auto pal = DibPalette(info, usage);
  if (!pal) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  auto b = MakeBitmap(h.biWidth, height, h.biBitCount, pal, true);
  if (!b) return nullptr;
  // need is stride times height, so dividing recovers the DIB stride. That matches MakeBitmap's
  // stride, because both round to 32 bits.
  size_t stride = need / height;
  auto* dst = static_cast<BYTE*>(b->so->pvScan0);
  for (LONG y = 0; y < height; ++y) {
    LONG srcRow = h.biHeight < 0 ? y : height - 1 - y;  // bottom-up unless the height is negative
    std::memcpy(dst + static_cast<size_t>(y) * b->so->lDelta, static_cast<const BYTE*>(bits) + srcRow * stride, stride);
  }
  b->dibHeader = h;
  return b;
}

// Makes a new top-down bitmap that shares the source palette. It copies each logical row through
// lDelta, using the smaller of the two row widths.
std::shared_ptr<BitmapObject> CopyBitmap(const BitmapObject& src) {
  auto b = MakeBitmap(src.so->sizlBitmap.cx, src.so->sizlBitmap.cy, src.bpp, src.palette, true);
  if (!b) return nullptr;
  size_t row = std::min<size_t>(std::abs(src.so->lDelta), std::abs(b->so->lDelta));
  for (LONG y = 0; y < src.so->sizlBitmap.cy; ++y)
    std::memcpy(static_cast<BYTE*>(b->so->pvScan0) + static_cast<ptrdiff_t>(y) * b->so->lDelta,
                static_cast<BYTE*>(src.so->pvScan0) + static_cast<ptrdiff_t>(y) * src.so->lDelta, row);
  b->dibSection = src.dibSection;
  b->dibHeader = src.dibHeader;
  return b;
}

}  // namespace winplat::gdi

// A zero width or height yields the stock bitmap instead of an error.
HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || width < 0 || height < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (width == 0 || height == 0) return static_cast<HBITMAP>(StockBitmapHandle());
  auto b = MakeBitmap(width, height, static_cast<int>(bitsPerPixel), nullptr, true);
  if (!b) return nullptr;
  if (bits) {
    // Device-dependent rows are padded to 2 bytes.
    size_t src = ((static_cast<size_t>(width) * bitsPerPixel + 15) / 16) * 2;
    for (int y = 0; y < height; ++y)
      std::memcpy(static_cast<BYTE*>(b->so->pvScan0) + static_cast<ptrdiff_t>(y) * b->so->lDelta,
                  static_cast<const BYTE*>(bits) + y * src, src);
  }
  return static_cast<HBITMAP>(AddObject(b));
}

HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

// Takes the depth and palette from the bitmap selected into a memory DC, or otherwise the depth
// from the device's BITSPIXEL. An unsupported depth falls back to 24bpp.
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height) {
  auto dc = FindDc(hdc);
  if (!dc) return nullptr;
  int bpp = dc->kind == DcKind::Memory ? dc->state.bitmap->bpp : dc->Caps(BITSPIXEL);
  auto pal = dc->kind == DcKind::Memory ? dc->state.bitmap->palette : nullptr;
  if (!FormatOfBpp(bpp)) bpp = 24;
  if (width <= 0 || height <= 0) return static_cast<HBITMAP>(StockBitmapHandle());
  auto b = MakeBitmap(width, height, bpp, pal, true);
  if (!b) return nullptr;
  return static_cast<HBITMAP>(AddObject(b));
}

// File-mapping sections are refused. *bits is cleared first, so it stays null on any failure.
HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  size_t need = 0, header = 0;
  if (bits) *bits = nullptr;
  if (!info || section || !DibSizes(info->bmiHeader, &need, &header)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  auto pal = DibPalette(info, usage);
  if (!pal) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The bits keep the DIB's own row order, so the caller's pointer addresses them as a DIB.
  auto b = MakeBitmap(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, h.biBitCount, pal, h.biHeight < 0);
  if (!b) return nullptr;
  b->dibSection = true;
  b->dibHeader = h;
  // biSizeImage is always replaced by the computed size, whatever the caller passed.
  b->dibHeader.biSizeImage = static_cast<DWORD>(need);
  if (bits) *bits = b->so->pvBits;
  return static_cast<HBITMAP>(AddObject(b));
}

HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                              const BITMAPINFO* info, UINT usage) {
  if (!header) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Without CBM_INIT, bits and info, the result is an uninitialised compatible bitmap of the
  // header's size. Otherwise the format comes from info alone.
  if (!(init & 4 /* CBM_INIT */) || !bits || !info) {
    LONG h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    return CreateCompatibleBitmap(hdc, header->biWidth, h);
  }
  auto b = BitmapFromDib(info, bits, 0, usage);
  if (!b) return nullptr;
  return static_cast<HBITMAP>(AddObject(b));
}

HBITMAP WINAPI LoadBitmapW(HINSTANCE module, LPCWSTR name) {
  auto res = FindBitmap(module, name);
  if (!res) return nullptr;
  size_t need = 0, header = 0;
  // A resource whose pixel data is shorter than its header claims fails with ERROR_INVALID_DATA.
  if (!DibSizes(res->header, &need, &header) || need > res->bitsSize) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The resource's header and colours as one aligned BITMAPINFO.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) + 12, 0);
  // Shortening biSize to the plain header puts the colour table straight after it, where
  // DibPalette reads it. The buffer holds 256 colours plus three masks, which is 259 entries of 4
  // bytes.
  BITMAPINFOHEADER h = res->header;
  h.biSize = sizeof(BITMAPINFOHEADER);
  std::memcpy(info.data(), &h, sizeof h);
  // True-colour resources carry no colour table; an empty vector has no data pointer.
  if (!res->colors.empty())
    std::memcpy(info.data() + sizeof h, res->colors.data(),
                std::min(res->colors.size(), size_t(256 + 3)) * sizeof(RGBQUAD));
  auto b = BitmapFromDib(reinterpret_cast<const BITMAPINFO*>(info.data()), res->bits, res->bitsSize, DIB_RGB_COLORS);
  if (!b) return nullptr;
  return static_cast<HBITMAP>(AddObject(b));
}

HBITMAP WINAPI LoadBitmapA(HINSTANCE module, LPCSTR name) {
  if (IS_INTRESOURCE(name)) return LoadBitmapW(module, reinterpret_cast<LPCWSTR>(name));
  std::u16string w;
  // Each byte of the name becomes one UTF-16 unit.
  for (const char* p = name; *p; ++p) w.push_back(static_cast<unsigned char>(*p));
  return LoadBitmapW(module, w.c_str());
}

// Uses the device-dependent layout with rows padded to 2 bytes. With null bits it returns the
// required size.
LONG WINAPI GetBitmapBits(HBITMAP bitmap, LONG count, LPVOID bits) {
  auto b = FindObject<BitmapObject>(bitmap);
  if (!b) return 0;
  size_t row = ((static_cast<size_t>(b->so->sizlBitmap.cx) * b->bpp + 15) / 16) * 2;
  size_t total = row * b->so->sizlBitmap.cy;
  if (!bits) return static_cast<LONG>(total);
  // A non-positive count copies nothing. Otherwise the copy stops at count bytes, so the last row
  // may be partial.
  size_t n = std::min<size_t>(total, count > 0 ? count : 0);
  for (size_t off = 0; off < n; off += row) {
    size_t y = off / row;
    std::memcpy(static_cast<BYTE*>(bits) + off,
                static_cast<BYTE*>(b->so->pvScan0) + static_cast<ptrdiff_t>(y) * b->so->lDelta, std::min(row, n - off));
  }
  return static_cast<LONG>(n);
}

int WINAPI GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT) {
  auto b = FindObject<BitmapObject>(bitmap);
  if (!b || !info) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  LONG w = b->so->sizlBitmap.cx, ht = b->so->sizlBitmap.cy;
  if (h.biBitCount == 0 || !bits) {
    // The query form: describe the bitmap.
    h.biWidth = w;
    h.biHeight = ht;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(b->bpp);
    h.biCompression = BI_RGB;
    // For example, w = 10 at 24bpp gives 32 bytes per row, multiplied by ht.
    h.biSizeImage = static_cast<DWORD>(((w * b->bpp + 31) / 32) * 4 * ht);
    return ht;
  }
  // Only the bitmap's own depth is copied out.
  if (h.biBitCount != b->bpp || h.biWidth != w) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t stride = ((static_cast<size_t>(w) * b->bpp + 31) / 32) * 4;
  bool topDown = h.biHeight < 0;
  UINT copied = 0;
  // Stops after lines rows or at the bitmap's last scan and returns how many rows were copied. A
  // start past the end copies none.
  for (UINT i = 0; i < lines && start + i < static_cast<UINT>(ht); ++i, ++copied) {
    UINT scan = start + i;  // DIB scan lines count from the bottom
    // For a bottom-up request with ht = 4, scan 0 reads row 3.
    LONG y = topDown ? static_cast<LONG>(scan) : ht - 1 - static_cast<LONG>(scan);
    std::memcpy(static_cast<BYTE*>(bits) + i * stride,
                static_cast<BYTE*>(b->so->pvScan0) + static_cast<ptrdiff_t>(y) * b->so->lDelta, stride);
  }
  // The colour table is written back only for indexed depths, up to 2^bpp entries.
  if (b->bpp <= 8) {
    auto& colors = b->palette->colors;
    for (size_t i = 0; i < colors.size() && i < (1u << b->bpp); ++i) {
      ULONG c = colors[i];
      // Reverses DibPalette's packing: blue comes from bits 16 to 23, and red from the low byte.
      info->bmiColors[i] = RGBQUAD{static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c), 0};
    }
  }
  return static_cast<int>(copied);
}
