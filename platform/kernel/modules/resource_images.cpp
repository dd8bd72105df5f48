// Dialog templates, bitmaps and icon groups for the window and GDI layers, checked against
// their size before anyone reads them.
#include "resource_lookup.h"

#include <winplat/modules/resources.h>

#include <cstring>

namespace winplat {
namespace {

template <class T>
T Read(const BYTE* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

std::nullopt_t Bad() {
  SetLastError(ERROR_INVALID_DATA);
  return std::nullopt;
}

}  // namespace

std::optional<DialogTemplate> FindDialogTemplate(HMODULE module, LPCWSTR name) {
  auto bytes = FindResourceBytes(module, MAKEINTRESOURCEW(5), name);
  if (!bytes) return std::nullopt;
  // DLGTEMPLATE is 18 bytes before its menu, class and title; DLGTEMPLATEEX 26.
  bool extended = bytes->size >= 4 && Read<WORD>(bytes->data) == 1 && Read<WORD>(bytes->data + 2) == 0xFFFF;
  if (bytes->size < (extended ? 26u : 18u)) return Bad();
  return DialogTemplate{*bytes, extended};
}

std::optional<BitmapResource> ParseBitmap(const BYTE* data, DWORD size) {
  if (!data || size < sizeof(BITMAPINFOHEADER)) return Bad();
  BitmapResource bmp{};
  bmp.header = Read<BITMAPINFOHEADER>(data);
  const auto& h = bmp.header;
  const int64_t rows = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size || h.biWidth <= 0 || rows == 0 || h.biWidth > 0x8000 ||
      rows > 0x8000 || h.biPlanes != 1)
    return Bad();
  const WORD bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return Bad();
  bool bitfields = h.biCompression == BI_BITFIELDS;
  if (h.biCompression != BI_RGB && !(bitfields && (bpp == 16 || bpp == 32))) return Bad();
  if (bitfields && h.biHeight < 0) return Bad();
  uint64_t colors = h.biClrUsed;
  if (bpp <= 8) {
    if (colors == 0) colors = 1u << bpp;
    if (colors > (1u << bpp)) return Bad();
  } else if (colors > 256) {
    return Bad();
  }
  if (bitfields && h.biSize == sizeof(BITMAPINFOHEADER)) colors = 3;  // the three masks
  uint64_t offset = h.biSize + colors * sizeof(RGBQUAD);
  uint64_t stride = (uint64_t(h.biWidth) * bpp + 31) / 32 * 4;
  uint64_t bitsSize = stride * uint64_t(rows);
  if (offset + bitsSize > size) return Bad();
  bmp.info = data;
  bmp.colors.resize(colors);
  if (colors) std::memcpy(bmp.colors.data(), data + h.biSize, colors * sizeof(RGBQUAD));
  bmp.bits = data + offset;
  bmp.stride = static_cast<DWORD>(stride);
  bmp.bitsSize = static_cast<DWORD>(bitsSize);
  return bmp;
}

std::optional<BitmapResource> FindBitmap(HMODULE module, LPCWSTR name) {
  auto bytes = FindResourceBytes(module, MAKEINTRESOURCEW(2), name);
  if (!bytes) return std::nullopt;
  return ParseBitmap(bytes->data, bytes->size);
}

std::optional<std::vector<IconImage>> FindIconGroup(HMODULE module, LPCWSTR name) {
  auto group = FindResourceBytes(module, MAKEINTRESOURCEW(14), name);
  if (!group) return std::nullopt;
  // A 6-byte header (reserved 0, type 1, count) and 14 bytes per image.
  const BYTE* p = group->data;
  if (group->size < 6 || Read<WORD>(p) != 0 || Read<WORD>(p + 2) != 1) return Bad();
  WORD count = Read<WORD>(p + 4);
  if (count == 0 || 6u + 14u * count > group->size) return Bad();
  std::vector<IconImage> images;
  for (WORD i = 0; i < count; ++i) {
    const BYTE* e = p + 6 + 14 * i;
    IconImage image{};
    image.width = e[0];
    image.height = e[1];
    image.colorCount = e[2];
    image.planes = Read<WORD>(e + 4);
    image.bitCount = Read<WORD>(e + 6);
    image.id = Read<WORD>(e + 12);
    auto bytes = FindResourceBytes(module, MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(image.id), group->language);
    if (!bytes) return std::nullopt;
    if (bytes->size < sizeof(BITMAPINFOHEADER)) return Bad();
    image.bytes = *bytes;
    images.push_back(image);
  }
  return images;
}

}  // namespace winplat
