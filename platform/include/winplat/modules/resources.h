// Resource look-ups for the window and GDI layers: dialog templates, bitmaps and icons by
// module and name, checked so that a damaged resource is refused instead of read past.
// Names and types are as the Win32 calls take them (MAKEINTRESOURCEW ids or strings; "#12"
// is id 12). A null module is the program. Every failure sets the last error.
#pragma once

#include <win/bitmap.h>
#include <win/module.h>
#include <win/resource.h>
#include <winplat/modules/rcdata.h>

#include <optional>
#include <vector>

namespace winplat {

struct ResourceBytes {
  const BYTE* data;
  DWORD size;
  WORD language;
};

// Any resource, with the language rule of FindResource (the UI language, its primary
// language, language-neutral, then any); language 0 means the UI language.
std::optional<ResourceBytes> FindResourceBytes(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language = 0);

// A DLGTEMPLATE or DLGTEMPLATEEX (dlgVer 1, signature 0xFFFF) at least as long as its header.
struct DialogTemplate {
  ResourceBytes bytes;
  bool extended;
};
std::optional<DialogTemplate> FindDialogTemplate(HMODULE module, LPCWSTR name);

// An RT_BITMAP: BITMAPINFOHEADER, colour table, bits. The header is copied (resource data
// carries no alignment promise); info points at the header in the resource, as
// CreateDIBitmap and SetDIBits take it.
struct BitmapResource {
  BITMAPINFOHEADER header;
  const BYTE* info;
  std::vector<RGBQUAD> colors;  // biClrUsed, or 2^bpp up to 8 bpp; the three masks of BI_BITFIELDS
  const BYTE* bits;
  DWORD stride;    // bytes per row, rows padded to 4 bytes
  DWORD bitsSize;  // stride * |height|
};
std::optional<BitmapResource> FindBitmap(HMODULE module, LPCWSTR name);
// The same checks on bytes from elsewhere (a .bmp file after its file header).
std::optional<BitmapResource> ParseBitmap(const BYTE* data, DWORD size);

// An RT_GROUP_ICON with each of its RT_ICON images resolved. An image's data is
// BITMAPINFOHEADER (height doubled), colours, XOR bits, AND mask.
struct IconImage {
  BYTE width;  // 0 means 256
  BYTE height;
  BYTE colorCount;
  WORD planes;
  WORD bitCount;
  WORD id;
  ResourceBytes bytes;
};
std::optional<std::vector<IconImage>> FindIconGroup(HMODULE module, LPCWSTR name);

// The resource table compiled into a module; null (last error set) for a stale handle or a
// module without resources.
const rc::ResourceTable* ModuleResourceTable(HMODULE module);

}  // namespace winplat
