// Run-length coded overlays (BI_RLE8, BI_RLE4): expanded once, when the file is loaded, into
// the plain bitmap file the rest of the overlay code reads. The coded data is outside input:
// every run, skip and row is checked against the bitmap before a pixel is written, and a file
// that breaks off before its end-of-bitmap code is refused.
#include <cstring>

#include "watermark/watermark.h"

#define FILE_HEADER_BYTES 14u
#define INFO_HEADER_BYTES 40u
#define MAX_PIXEL_BYTES 0x7FFFFFFFull

namespace {

WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD Dword(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
void PutDword(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// The decoded rows, bottom-up as the file codes them.
struct Canvas {
  BYTE* rows;
  uint64_t stride;
  DWORD width, height, bpp;

  void Put(DWORD x, DWORD y, BYTE index) const {
    BYTE* row = rows + y * stride;
    if (bpp == 8) {
      row[x] = index;
    } else {
      const int shift = (x & 1) ? 0 : 4;
      row[x >> 1] = static_cast<BYTE>((row[x >> 1] & ~(0x0F << shift)) | ((index & 0x0F) << shift));
    }
  }
};

// Plays the codes onto the canvas; FALSE at the first code that leaves the bitmap, runs past
// the data, or when the data ends before the end-of-bitmap code.
BOOL PlayRuns(const BYTE* data, SIZE_T size, const Canvas& c) {
  DWORD x = 0, y = 0;
  SIZE_T at = 0;
  while (at + 2 <= size) {
    const BYTE count = data[at], value = data[at + 1];
    at += 2;
    if (count > 0) {
      if (y >= c.height || count > c.width - x) return FALSE;
      for (DWORD i = 0; i < count; ++i) {
        // RLE4 runs alternate the two nibbles of the value.
        const BYTE index = c.bpp == 8 ? value : ((i & 1) ? (value & 0x0F) : (value >> 4));
        c.Put(x + i, y, index);
      }
      x += count;
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++y;
        if (y > c.height) return FALSE;
        break;
      case 1:  // end of bitmap
        return TRUE;
      case 2: {  // move right and up
        if (at + 2 > size) return FALSE;
        const DWORD dx = data[at], dy = data[at + 1];
        at += 2;
        if (dx > c.width - x || dy > c.height - y) return FALSE;
        x += dx;
        y += dy;
        break;
      }
      default: {  // `value` pixels as they stand, the run padded to a 16-bit boundary
        const DWORD pixels = value;
        const SIZE_T bytes = c.bpp == 8 ? pixels : (pixels + 1) / 2;
        const SIZE_T padded = (bytes + 1) & ~static_cast<SIZE_T>(1);
        if (y >= c.height || pixels > c.width - x || padded > size - at) return FALSE;
        for (DWORD i = 0; i < pixels; ++i) {
          const BYTE b = data[at + (c.bpp == 8 ? i : i / 2)];
          const BYTE index = c.bpp == 8 ? b : ((i & 1) ? (b & 0x0F) : (b >> 4));
          c.Put(x + i, y, index);
        }
        x += pixels;
        at += padded;
        break;
      }
    }
  }
  return FALSE;
}

}  // namespace

BOOL IsRunLengthOverlay(const BYTE* file, SIZE_T size) {
  if (!file || size < FILE_HEADER_BYTES + INFO_HEADER_BYTES || file[0] != 'B' || file[1] != 'M') return FALSE;
  const BYTE* info = file + FILE_HEADER_BYTES;
  if (Dword(info) < INFO_HEADER_BYTES) return FALSE;
  const DWORD compression = Dword(info + 16);
  return compression == BI_RLE8 || compression == BI_RLE4;
}

HGLOBAL ExpandRunLengthOverlay(const BYTE* file, SIZE_T size) {
  if (!IsRunLengthOverlay(file, size)) return nullptr;
  const uint64_t fileSize = Dword(file + 2);
  if (fileSize > size) return nullptr;
  const BYTE* info = file + FILE_HEADER_BYTES;
  const uint64_t headerBytes = Dword(info);
  const LONG width = static_cast<LONG>(Dword(info + 4)), height = static_cast<LONG>(Dword(info + 8));
  const WORD bpp = Word(info + 14);
  const DWORD compression = Dword(info + 16);
  const uint64_t codedBytes = Dword(info + 20);
  const uint64_t pixelOffset = Dword(file + 10);
  // Each coding has its depth; a top-down run-length bitmap does not exist.
  if ((compression == BI_RLE8 && bpp != 8) || (compression == BI_RLE4 && bpp != 4)) return nullptr;
  if (width <= 0 || height <= 0 || Word(info + 12) != 1) return nullptr;
  if (FILE_HEADER_BYTES + headerBytes > fileSize) return nullptr;
  uint64_t colors = 1ull << bpp;
  const DWORD used = Dword(info + 32);
  if (used && used < colors) colors = used;
  const uint64_t tableEnd = FILE_HEADER_BYTES + headerBytes + colors * sizeof(RGBQUAD);
  if (tableEnd > fileSize || pixelOffset < tableEnd || pixelOffset > fileSize) return nullptr;
  // The coded size, when the header gives it, must lie inside the file.
  uint64_t dataBytes = fileSize - pixelOffset;
  if (codedBytes) {
    if (codedBytes > dataBytes) return nullptr;
    dataBytes = codedBytes;
  }
  const uint64_t stride = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4;
  const uint64_t pixelBytes = stride * static_cast<uint64_t>(height);
  if (pixelBytes > MAX_PIXEL_BYTES) return nullptr;

  // The plain file: file header, a 40-byte info header, the colour table, the rows.
  const uint64_t outOffset = FILE_HEADER_BYTES + INFO_HEADER_BYTES + colors * sizeof(RGBQUAD);
  const uint64_t outSize = outOffset + pixelBytes;
  if (outSize > MAX_PIXEL_BYTES) return nullptr;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(outSize));
  if (!memory) return nullptr;
  BYTE* out = static_cast<BYTE*>(GlobalLock(memory));
  if (!out) {
    GlobalFree(memory);
    return nullptr;
  }
  out[0] = 'B';
  out[1] = 'M';
  PutDword(out + 2, static_cast<DWORD>(outSize));
  PutDword(out + 10, static_cast<DWORD>(outOffset));
  BYTE* outInfo = out + FILE_HEADER_BYTES;
  memcpy(outInfo, info, INFO_HEADER_BYTES);
  PutDword(outInfo, INFO_HEADER_BYTES);
  PutDword(outInfo + 16, BI_RGB);
  PutDword(outInfo + 20, static_cast<DWORD>(pixelBytes));
  PutDword(outInfo + 32, static_cast<DWORD>(colors));
  memcpy(outInfo + INFO_HEADER_BYTES, info + headerBytes, static_cast<size_t>(colors) * sizeof(RGBQUAD));
  Canvas canvas = {out + outOffset, stride, static_cast<DWORD>(width), static_cast<DWORD>(height), bpp};
  const BOOL played = PlayRuns(file + pixelOffset, static_cast<SIZE_T>(dataBytes), canvas);
  GlobalUnlock(memory);
  if (!played) {
    GlobalFree(memory);
    return nullptr;
  }
  return memory;
}
