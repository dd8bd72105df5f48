// The overlay: a BMP file read once per job and printed in the middle of every selected page
// at its own physical size. The file is outside input: every size it states is checked
// against the file before anything is read through it.
#include <cmath>
#include <cstring>

#include "watermark/watermark.h"

#define FILE_HEADER_BYTES 14u
#define CORE_HEADER_BYTES 12u
#define BITFIELDS_BYTES 12u
// Caps the pixel bytes at the largest positive 32-bit int, so the count stored in biSizeImage
// cannot wrap.
#define MAX_PIXEL_BYTES 0x7FFFFFFFull
// Far beyond any page; keeps the stretch's extents well inside an int.
#define MAX_TARGET_PIXELS 1048576.0

namespace {

// Little-endian reads byte by byte, so the file needs no alignment; Long keeps the same bits as a
// signed value.
WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD Dword(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
LONG Long(const BYTE* p) { return static_cast<LONG>(Dword(p)); }

bool KnownDepth(WORD bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

}  // namespace

BOOL ReadOverlayLayout(const BYTE* file, SIZE_T size, OVERLAY_LAYOUT* out) {
  // Only the 14-byte file header and a 12-byte core header are known to fit here; longer headers
  // are checked once their size is known.
  if (!file || !out || size < FILE_HEADER_BYTES + CORE_HEADER_BYTES) return FALSE;
  if (file[0] != 'B' || file[1] != 'M') return FALSE;
  // The file's own size bounds everything below.
  const uint64_t fileSize = Dword(file + 2);
  // Every later bound is taken against fileSize, so holding it to the buffer size keeps all reads
  // inside the buffer.
  if (fileSize > size || fileSize < FILE_HEADER_BYTES + CORE_HEADER_BYTES) return FALSE;
  const uint64_t pixelOffset = Dword(file + 10);
  const BYTE* info = file + FILE_HEADER_BYTES;
  // The header's first field picks the layout: 12 is a core header, 40 or more an info header, and
  // anything else is refused.
  const uint64_t headerBytes = Dword(info);

  // Zeroing leaves unused colour entries, rgbReserved, biClrUsed and the pels-per-metre fields at
  // 0.
  memset(out, 0, sizeof *out);
  BITMAPINFOHEADER& h = out->Info.Header;
  // The result is always a 40-byte info header, whatever header the file had.
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biPlanes = 1;
  out->Dpi = OVERLAY_DEFAULT_DPI;
  uint64_t colors = 0;

  if (headerBytes == CORE_HEADER_BYTES) {
    h.biWidth = Word(info + 4);
    h.biHeight = Word(info + 6);
    h.biBitCount = Word(info + 10);
    h.biCompression = BI_RGB;
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24) return FALSE;
    // The core table is three bytes a colour, every colour of the depth.
    if (h.biBitCount <= 8) colors = 1ull << h.biBitCount;
    // Example: 8 bits gives 256 colours and 768 bytes, so the file must state at least 794 bytes;
    // 24 bits has no table.
    if (FILE_HEADER_BYTES + CORE_HEADER_BYTES + colors * 3 > fileSize) return FALSE;
    const BYTE* table = info + CORE_HEADER_BYTES;
    // Each three-byte entry becomes an RGBQUAD whose rgbReserved stays 0.
    for (uint64_t i = 0; i < colors; ++i) {
      out->Info.Colors[i].rgbBlue = table[i * 3];
      out->Info.Colors[i].rgbGreen = table[i * 3 + 1];
      out->Info.Colors[i].rgbRed = table[i * 3 + 2];
    }
  } else if (headerBytes >= sizeof(BITMAPINFOHEADER)) {
    // The whole stated header must lie inside the file before fields up to offset 36 are read from
    // it.
    if (FILE_HEADER_BYTES + headerBytes > fileSize) return FALSE;
    h.biWidth = Long(info + 4);
    h.biHeight = Long(info + 8);
    h.biBitCount = Word(info + 14);
    h.biCompression = Dword(info + 16);
    const LONG ppm = Long(info + 24);
    // Pixels per metre to dots per inch: 2835 gives 72.009. Zero or a negative value keeps 72.
    if (ppm > 0) out->Dpi = ppm * 2.54 / 100.0;
    if (!KnownDepth(h.biBitCount)) return FALSE;
    // Run-length coded files are expanded when they are loaded (overlay_rle.cpp).
    const bool bitfields = h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32);
    if (h.biCompression != BI_RGB && !bitfields) return FALSE;
    const DWORD used = Dword(info + 32);
    if (h.biBitCount <= 8) {
      colors = 1ull << h.biBitCount;
      // A biClrUsed of 0, or one above the depth's count, means the full table. Capping keeps it
      // within Colors[256]. Example: 5 at 4 bits means 5 entries, 20 bytes.
      if (used && used < colors) colors = used;
      h.biClrUsed = static_cast<DWORD>(colors);
      if (FILE_HEADER_BYTES + headerBytes + colors * sizeof(RGBQUAD) > fileSize) return FALSE;
      // The table starts right after the stated header, however long that header is.
      memcpy(out->Info.Colors, info + headerBytes, static_cast<size_t>(colors) * sizeof(RGBQUAD));
    } else if (bitfields) {
      // The three masks follow a plain info header and sit inside the longer ones.
      if (FILE_HEADER_BYTES + sizeof(BITMAPINFOHEADER) + BITFIELDS_BYTES > fileSize) return FALSE;
      memcpy(out->Info.Colors, info + sizeof(BITMAPINFOHEADER), BITFIELDS_BYTES);
    }
  } else {
    return FALSE;
  }

  // Bottom-up or top-down; the most negative height has no positive counterpart.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == static_cast<LONG>(0x80000000u)) return FALSE;
  // This is the row count only; the sign stays in Info.Header.biHeight, so StretchDIBits still
  // reads a top-down file as top-down.
  const uint64_t rows = h.biHeight < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(h.biHeight)) : h.biHeight;
  // Rows pad to 4 bytes. Example: 100 pixels at 24 bits is 2400 bits; (2400 + 31) / 32 = 75 words,
  // which is 300 bytes.
  const uint64_t stride = (static_cast<uint64_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
  const uint64_t pixelBytes = stride * rows;
  // pixelOffset is checked against fileSize first, so the subtraction fileSize - pixelOffset
  // cannot wrap.
  if (pixelBytes > MAX_PIXEL_BYTES || pixelOffset > fileSize || pixelBytes > fileSize - pixelOffset) return FALSE;
  h.biSizeImage = static_cast<DWORD>(pixelBytes);

  // Pixels points into the caller's buffer and is valid only while that buffer stays where it is.
  out->Pixels = file + pixelOffset;
  out->Width = h.biWidth;
  out->Height = static_cast<LONG>(rows);
  return TRUE;
}

HGLOBAL LoadOverlayBitmap(LPCWSTR path) {
  if (!path || !path[0]) return nullptr;
  HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  HGLOBAL memory = nullptr;
  // A nonzero high part means 4 GiB or more; such files are refused.
  if (size != INVALID_FILE_SIZE && high == 0 && size >= FILE_HEADER_BYTES + CORE_HEADER_BYTES)
    memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (memory) {
    BYTE* bytes = static_cast<BYTE*>(GlobalLock(memory));
    DWORD read = 0;
    OVERLAY_LAYOUT layout;
    const bool whole = bytes && ReadFile(file, bytes, size, &read, nullptr) && read == size;
    // The stated size must equal the bytes read exactly. A run-length file is decoded into a new
    // block, which takes the place of the file.
    HGLOBAL expanded = whole && Dword(bytes + 2) == size && IsRunLengthOverlay(bytes, size)
                           ? ExpandRunLengthOverlay(bytes, size)
                           : nullptr;
    const bool usable = expanded || (whole && Dword(bytes + 2) == size && ReadOverlayLayout(bytes, size, &layout));
    // Unlocked before any free.
    if (bytes) GlobalUnlock(memory);
    // After an expansion, the raw file is freed and the expansion returned; an unusable file
    // returns nullptr.
    if (expanded || !usable) {
      GlobalFree(memory);
      memory = expanded;
    }
  }
  CloseHandle(file);
  return memory;
}

void DrawOverlayBitmap(const PDEV* pdev, HDC dc, HGLOBAL overlay, const OVERLAY_SETTINGS* settings) {
  if (!overlay || !settings) return;
  const BYTE* file = static_cast<const BYTE*>(GlobalLock(overlay));
  if (!file) return;
  OVERLAY_LAYOUT layout;
  // The layout is rebuilt on each draw because Pixels is an address inside this lock of moveable
  // memory.
  if (!ReadOverlayLayout(file, GlobalSize(overlay), &layout)) {
    GlobalUnlock(overlay);
    return;
  }
  // Scale percent times device dpi over bitmap dpi. Example: 100%, 600 and 72 give 8.33, so 300
  // pixels become 2500, the bitmap's own 4.17 inches. LogPixelsY serves both axes.
  const double f = static_cast<double>(settings->OverlayScale) * pdev->LogPixelsY / (layout.Dpi * 100.0);
  const double tw = std::trunc(layout.Width * f + 0.5), th = std::trunc(layout.Height * f + 0.5);
  // A result under one pixel draws nothing. The upper bound keeps w, h and the centring arithmetic
  // well inside LONG.
  if (tw >= 1 && th >= 1 && tw <= MAX_TARGET_PIXELS && th <= MAX_TARGET_PIXELS) {
    const LONG w = static_cast<LONG>(tw), h = static_cast<LONG>(th);
    // A bitmap larger than the page gets a negative origin and overhangs both edges equally.
    const LONG x = (GetDeviceCaps(dc, HORZRES) - w) / 2, y = (GetDeviceCaps(dc, VERTRES) - h) / 2;
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // HALFTONE is followed by a reset of the brush origin. The brush, mode and origin are all put
    // back after the stretch.
    const int oldMode = SetStretchBltMode(dc, HALFTONE);
    POINT oldOrigin = {0, 0};
    SetBrushOrgEx(dc, 0, 0, &oldOrigin);
    StretchDIBits(dc, x, y, w, h, 0, 0, layout.Width, layout.Height, layout.Pixels,
                  reinterpret_cast<const BITMAPINFO*>(&layout.Info), DIB_RGB_COLORS,
                  SRCCOPY);
    SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    if (oldMode) SetStretchBltMode(dc, oldMode);
    if (oldBrush) SelectObject(dc, oldBrush);
  }
  GlobalUnlock(overlay);
}
