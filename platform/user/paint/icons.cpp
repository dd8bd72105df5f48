// Icons and cursors: loaded from a module's icon groups or drawn for the system's own ids,
// kept as a colour picture and an AND mask, and drawn onto any device context.
#include <winplat/text/codepage.h>
#include <winplat/machine/handles.h>
#include <winplat/machine/paths.h>
#include <winplat/modules/resources.h>
#include <winplat/text/text.h>

#include <win/gdi.h>
#include <win/system.h>
#include <win/user.h>

#include <cstring>
#include <map>
#include <mutex>

using namespace winplat;

namespace {

// The high byte marks a transparent pixel, and the low 24 bits still hold its colour.
constexpr uint32_t kTransparent = 0xFF000000u;  // a pixel the AND mask lets through

// One picture: width × height pixels 0x00RRGGBB, top-down, or kTransparent.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

struct IconObject : HandleObject {
  HandleKind Kind() const override { return HandleKind::Other; }
  Picture picture;
  // Shared pictures survive DestroyIcon.
  bool shared = false;
};

std::shared_ptr<IconObject> FindIcon(HICON icon) {
  // A handle of another kind, or one of kind Other that is not an icon, gives null and
  // ERROR_INVALID_CURSOR_HANDLE.
  auto object = std::dynamic_pointer_cast<IconObject>(HandleTable::Instance().Find(HandleId(icon), HandleKind::Other));
  if (!object) SetLastError(ERROR_INVALID_CURSOR_HANDLE);
  return object;
}

HICON AddIcon(Picture picture, bool shared) {
  auto object = std::make_shared<IconObject>();
  object->picture = std::move(picture);
  object->shared = shared;
  return AddHandle<HICON>(object);
}

template <class T>
T Read(const BYTE* p) {
  // memcpy reads at any alignment, because resource and file bytes need not be aligned for T.
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// An icon image as resources and .ico files hold it: BITMAPINFOHEADER with the height of
// colour and mask together, colours, XOR bits, AND mask. nullopt for a damaged one.
std::optional<Picture> DecodeIconImage(const BYTE* data, DWORD size) {
  if (size < sizeof(BITMAPINFOHEADER)) return std::nullopt;
  auto h = Read<BITMAPINFOHEADER>(data);
  // These limits bound the allocation to at most 256 × 256 pixels; the height covers both halves,
  // so it must be even.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size || h.biWidth <= 0 || h.biWidth > 256 || h.biHeight <= 0 ||
      h.biHeight % 2 || h.biHeight > 512 || h.biCompression != BI_RGB)
    return std::nullopt;
  const int w = h.biWidth, rows = h.biHeight / 2;
  const WORD bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;
  // Only depths up to 8 bits have a palette; a biClrUsed of zero means a full palette of 2^bpp
  // entries, and anything larger is rejected.
  uint64_t colors = bpp <= 8 ? (h.biClrUsed ? h.biClrUsed : 1u << bpp) : 0;
  if (colors > (1u << (bpp <= 8 ? bpp : 0))) return std::nullopt;
  // Rows are padded to 4 bytes; e.g. width 32 at 4 bits gives an XOR stride of 16 bytes and an AND
  // stride of 4.
  uint64_t xorStride = (uint64_t(w) * bpp + 31) / 32 * 4, andStride = (uint64_t(w) + 31) / 32 * 4;
  // The palette follows the header, the XOR rows follow the palette, and the mask follows the XOR
  // rows; 64-bit sums keep a large count from wrapping.
  uint64_t colorAt = h.biSize, xorAt = colorAt + colors * 4, andAt = xorAt + xorStride * rows;
  // The end of the mask is the end of the image, so this one check keeps every read below inside
  // size.
  if (andAt + andStride * rows > size) return std::nullopt;
  Picture p;
  p.width = w;
  p.height = rows;
  p.pixels.resize(size_t(w) * rows);
  for (int y = 0; y < rows; ++y) {
    // Rows are stored bottom-up, so picture row y reads stored row rows - 1 - y.
    const BYTE* xr = data + xorAt + xorStride * (rows - 1 - y);
    const BYTE* ar = data + andAt + andStride * (rows - 1 - y);
    for (int x = 0; x < w; ++x) {
      uint32_t rgb = 0;
      if (bpp <= 8) {
        // 4-bit pixels take the high nibble first, and 1-bit pixels the most significant bit
        // first.
        unsigned index = bpp == 8 ? xr[x] : bpp == 4 ? (xr[x / 2] >> (x % 2 ? 0 : 4)) & 15 : (xr[x / 8] >> (7 - x % 8)) & 1;
        // A palette index past the palette leaves the pixel black.
        if (index < colors) {
          const BYTE* q = data + colorAt + index * 4;
          // Colours are stored blue, green, red and repacked as 0x00RRGGBB; for 32-bit pixels the
          // fourth byte is ignored.
          rgb = uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
        }
      } else {
        const BYTE* q = xr + x * (bpp / 8);
        rgb = uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
      }
      // A set mask bit makes the pixel transparent.
      bool through = (ar[x / 8] >> (7 - x % 8)) & 1;
      p.pixels[size_t(y) * w + x] = through ? kTransparent | rgb : rgb;
    }
  }
  return p;
}

// The image of a group nearest to the wanted size (the first of equals).
const IconImage* ChooseImage(const std::vector<IconImage>& images, int cx, int cy) {
  const IconImage* best = nullptr;
  long bestScore = 0;
  for (auto& image : images) {
    // A zero dimension in a directory entry means 256.
    int w = image.width ? image.width : 256, h = image.height ? image.height : 256;
    // The score adds the width and height distances. E.g. wanting 32 × 32 from 16, 32 and 48 picks
    // 32 (score 0). The strict < keeps the earlier entry of a tie.
    long score = std::labs(long(w) - cx) + std::labs(long(h) - cy);
    if (!best || score < bestScore) best = &image, bestScore = score;
  }
  return best;
}

// ---- The system's pictures --------------------------------------------------------------------

Picture Blank(int size) { return Picture{size, size, std::vector<uint32_t>(size_t(size) * size, kTransparent)}; }

// Fills every pixel within radius r of the centre, edge included; testing every pixel means no
// clipping is needed.
void Disc(Picture& p, int cx, int cy, int r, uint32_t rgb) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) p.pixels[size_t(y) * p.width + x] = rgb;
}

void Box(Picture& p, int x0, int y0, int x1, int y1, uint32_t rgb) {
  // Bounds are inclusive and clamped to the picture.
  for (int y = std::max(0, y0); y <= std::min(p.height - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(p.width - 1, x1); ++x) p.pixels[size_t(y) * p.width + x] = rgb;
}

std::optional<Picture> SystemIcon(WORD id) {
  Picture p = Blank(32);
  switch (id) {
    case 32512:  // application: a window with a title bar
    case 32517:
      Box(p, 2, 4, 29, 27, 0x000000);
      Box(p, 3, 5, 28, 26, 0xFFFFFF);
      Box(p, 3, 5, 28, 9, 0x000080);
      break;
    case 32513:  // error: a red disc with a white cross
      Disc(p, 15, 15, 14, 0xFF0000);
      // Two diagonals of overlapping 3 × 3 boxes form the cross.
      for (int i = 9; i <= 21; ++i) Box(p, i - 1, i - 1, i + 1, i + 1, 0xFFFFFF), Box(p, 29 - i, i - 1, 31 - i, i + 1, 0xFFFFFF);
      break;
    case 32514:  // question: a blue disc with a mark
    case 32516:  // information
      Disc(p, 15, 15, 14, id == 32514 ? 0x0000FF : 0x0000C0);
      Box(p, 14, 13, 17, 24, 0xFFFFFF);
      Box(p, 14, 7, 17, 10, 0xFFFFFF);
      break;
    case 32515:  // warning: a yellow triangle with an exclamation mark
    case 32518:
      // Each row widens by one pixel on each side every two rows, centred between columns 15 and
      // 16 and starting empty at the tip.
      for (int y = 3; y <= 29; ++y) Box(p, 16 - (y - 3) / 2, y, 15 + (y - 3) / 2, y, 0xFFFF00);
      Box(p, 14, 10, 17, 22, 0x000000);
      Box(p, 14, 25, 17, 27, 0x000000);
      break;
    default:
      return std::nullopt;
  }
  return p;
}

std::optional<Picture> SystemCursor(WORD id) {
  Picture p = Blank(32);
  switch (id) {
    case 32512:  // arrow
    case 32650:  // arrow with an hourglass
    case 32651:
    case 32649:
      // Row y fills columns 0 to 2y / 3 in white with a black left edge, and the last row is
      // black.
      for (int y = 0; y < 20; ++y) Box(p, 0, y, y * 2 / 3, y, y == 19 ? 0x000000 : 0xFFFFFF), Box(p, 0, y, 0, y, 0x000000);
      if (id == 32650) Box(p, 20, 16, 27, 27, 0x000000);
      break;
    case 32513:  // text beam
      Box(p, 15, 4, 16, 27, 0x000000);
      Box(p, 11, 3, 20, 4, 0x000000);
      Box(p, 11, 27, 20, 28, 0x000000);
      break;
    case 32514:  // hourglass
      for (int y = 4; y <= 27; ++y) {
        // The width is smallest at row 16 and grows toward both ends.
        int half = std::abs(y - 16) * 9 / 12 + 1;
        Box(p, 16 - half, y, 15 + half, y, 0x000000);
      }
      break;
    case 32515:  // cross
    case 32640:
    case 32646:
      Box(p, 15, 2, 16, 29, 0x000000);
      Box(p, 2, 15, 29, 16, 0x000000);
      break;
    case 32516:  // up arrow
    case 32645:
      Box(p, 15, 4, 16, 29, 0x000000);
      for (int i = 0; i < 8; ++i) Box(p, 15 - i, 4 + i, 16 + i, 4 + i, 0x000000);
      break;
    case 32641:
    case 32642:
    case 32643:
    case 32644:
      Box(p, 2, 15, 29, 16, 0x000000);
      break;
    case 32648:  // no
      Disc(p, 15, 15, 12, 0xFF0000);
      // A disc of kTransparent punches the middle back out, leaving a ring.
      Disc(p, 15, 15, 8, kTransparent);
      for (int i = 7; i <= 23; ++i) Box(p, i - 1, i - 1, i + 1, i + 1, 0xFF0000);
      break;
    default:
      return std::nullopt;
  }
  return p;
}

// Shared pictures: the system's and those loaded with LR_SHARED (LoadIcon) are
// made once per module, name and size and never freed.
std::mutex g_sharedLock;
// The key is the module, the name key, the type, and cx and cy as passed; the same resource asked
// for at different sizes gets separate handles.
std::map<std::tuple<HINSTANCE, std::u16string, UINT, int, int>, HICON>& Shared() {
  static std::map<std::tuple<HINSTANCE, std::u16string, UINT, int, int>, HICON> m;
  return m;
}

std::u16string NameKey(LPCWSTR name) {
  // Integer ids become "#n", and string names are upper-cased, so they match regardless of case.
  if (IS_INTRESOURCE(name)) return u"#" + FromUtf8(std::to_string(reinterpret_cast<ULONG_PTR>(name)));
  return Upcase(WideView(name));
}

std::optional<Picture> FromModule(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy) {
  if (type == IMAGE_CURSOR) {
    // Cursor groups carry a hot spot before each image; the picture is the same.
    auto group = FindResourceBytes(instance, MAKEINTRESOURCEW(12), name);
    // The group must hold its 6-byte header and at least one 14-byte entry; only the first entry
    // is used, with its image id in the entry's last two bytes.
    if (!group || group->size < 6 + 14) {
      if (group) SetLastError(ERROR_INVALID_DATA);
      return std::nullopt;
    }
    WORD id = Read<WORD>(group->data + 6 + 12);
    // The image is looked up in the group's own language.
    auto bytes = FindResourceBytes(instance, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(id), group->language);
    if (!bytes || bytes->size < 4) return std::nullopt;
    // The first four bytes are skipped and not kept; the rest is decoded like an icon image.
    auto picture = DecodeIconImage(bytes->data + 4, bytes->size - 4);
    if (!picture) SetLastError(ERROR_INVALID_DATA);
    return picture;
  }
  // Only for icons is the requested size used to choose among the group's images.
  auto images = FindIconGroup(instance, name);
  if (!images) return std::nullopt;
  const IconImage* image = ChooseImage(*images, cx, cy);
  auto picture = DecodeIconImage(image->bytes.data, image->bytes.size);
  if (!picture) SetLastError(ERROR_INVALID_DATA);
  return picture;
}

// An .ico or .cur file: a directory of images; the one nearest the wanted size is taken.
std::optional<Picture> FromFile(LPCWSTR path, int cx, int cy) {
  auto resolved = ResolveWinPath(WideView(path));
  std::vector<BYTE> bytes;
  if (resolved && resolved->exists) {
    // Read in 4 KB chunks; a missing or unreadable file leaves bytes empty and is reported as not
    // found.
    FILE* f = fopen(resolved->host.c_str(), "rb");
    if (f) {
      BYTE chunk[4096];
      size_t n;
      while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
      fclose(f);
    }
  }
  if (bytes.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  // Checks only the reserved first word; the type word is not checked, so both icon and cursor
  // files pass.
  if (bytes.size() < 6 || Read<WORD>(bytes.data()) != 0) {
    SetLastError(ERROR_INVALID_DATA);
    return std::nullopt;
  }
  WORD count = Read<WORD>(bytes.data() + 4);
  const BYTE* best = nullptr;
  long bestScore = 0;
  // Stops at entries that would run past the end of the file, so a count larger than the data is
  // cut short.
  for (WORD i = 0; i < count && 6u + 16u * (i + 1) <= bytes.size(); ++i) {
    const BYTE* e = bytes.data() + 6 + 16 * i;
    int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    long score = std::labs(long(w) - cx) + std::labs(long(h) - cy);
    if (!best || score < bestScore) best = e, bestScore = score;
  }
  if (!best) {
    SetLastError(ERROR_INVALID_DATA);
    return std::nullopt;
  }
  DWORD size = Read<DWORD>(best + 8), offset = Read<DWORD>(best + 12);
  // Written so that offset plus size cannot overflow.
  if (offset > bytes.size() || size > bytes.size() - offset) {
    SetLastError(ERROR_INVALID_DATA);
    return std::nullopt;
  }
  auto picture = DecodeIconImage(bytes.data() + offset, size);
  if (!picture) SetLastError(ERROR_INVALID_DATA);
  return picture;
}

// A picture scaled to cx × cy by nearest neighbour (as the system stretches icons it lacks a
// size of).
Picture Scaled(const Picture& p, int cx, int cy) {
  // Returned unchanged for the same size or for a non-positive target.
  if ((cx == p.width && cy == p.height) || cx <= 0 || cy <= 0) return p;
  Picture out{cx, cy, std::vector<uint32_t>(size_t(cx) * cy)};
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x) out.pixels[size_t(y) * cx + x] = p.pixels[size_t(y * p.height / cy) * p.width + x * p.width / cx];
  return out;
}

HANDLE LoadPicture(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The system metric is the size to search for when the caller gives none, with 32 as the
  // fallback.
  int metricX = GetSystemMetrics(type == IMAGE_CURSOR ? SM_CXCURSOR : SM_CXICON);
  int metricY = GetSystemMetrics(type == IMAGE_CURSOR ? SM_CYCURSOR : SM_CYICON);
  if (metricX <= 0) metricX = 32;
  if (metricY <= 0) metricY = 32;
  // Without a size the resource's own is taken, or with LR_DEFAULTSIZE the system's.
  bool defaultSize = cx == 0 && cy == 0 && (flags & LR_DEFAULTSIZE);
  // A zero in either dimension searches for the metric's size, even without LR_DEFAULTSIZE.
  int wantX = cx ? cx : metricX, wantY = cy ? cy : metricY;
  // A null module with an integer id and no file flag means the built-in pictures, and these are
  // always shared.
  bool system = !instance && IS_INTRESOURCE(name) && !(flags & LR_LOADFROMFILE);
  bool shared = system || (flags & LR_SHARED);
  auto key = std::make_tuple(instance, NameKey(name), type, cx, cy);
  // Files are never cached, even with LR_SHARED; the flag only marks them so DestroyIcon keeps
  // them.
  if (shared && !(flags & LR_LOADFROMFILE)) {
    std::lock_guard guard(g_sharedLock);
    auto it = Shared().find(key);
    if (it != Shared().end()) return it->second;
  }
  std::optional<Picture> picture;
  // The truncation to WORD is meaningful only for integer ids.
  WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
  if (flags & LR_LOADFROMFILE) picture = FromFile(name, wantX, wantY);
  else if (system) picture = type == IMAGE_CURSOR ? SystemCursor(id) : SystemIcon(id);
  else picture = FromModule(instance, name, type, wantX, wantY);
  if (!picture) {
    // A built-in id with no picture sets ERROR_RESOURCE_NAME_NOT_FOUND; other failures keep the
    // error the loaders set.
    if (system) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Only the dimensions that were asked for rescale. E.g. cx 48, cy 0 without LR_DEFAULTSIZE gives
  // 48 wide at the picture's own height. Both zero with LR_DEFAULTSIZE scale to the metrics; both
  // zero without it keep the natural size.
  if (cx || cy || defaultSize) *picture = Scaled(*picture, cx || defaultSize ? wantX : picture->width, cy || defaultSize ? wantY : picture->height);
  HICON icon = AddIcon(std::move(*picture), shared);
  if (shared && !(flags & LR_LOADFROMFILE)) {
    std::lock_guard guard(g_sharedLock);
    // The lock is released between lookup and insert, so two threads may both build a picture; the
    // loser removes its own handle and returns the stored one, leaving one handle per key.
    auto [it, added] = Shared().emplace(key, icon);
    if (!added) {
      HandleTable::Instance().Remove(HandleId(icon), HandleKind::Other);
      return it->second;
    }
  }
  return icon;
}

// A 32-bit top-down bitmap of the pixels `pick` gives.
template <class Pick>
HBITMAP MakeBitmap(const Picture& p, Pick pick) {
  std::vector<uint32_t> bits(p.pixels.size());
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = pick(p.pixels[i]);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = p.width;
  // A negative height makes the rows top-down, matching Picture.
  info.bmiHeader.biHeight = -p.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBitmap(nullptr, &info.bmiHeader, 4 /* CBM_INIT */, bits.data(), &info, DIB_RGB_COLORS);
}

// Blits one bitmap of the icon's size onto cx × cy at (x, y).
void Blit(HDC hdc, int x, int y, int cx, int cy, HBITMAP bitmap, int w, int h, DWORD rop) {
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  // Copies directly when the size matches and stretches otherwise.
  if (cx == w && cy == h) BitBlt(hdc, x, y, cx, cy, mem, 0, 0, rop);
  else StretchBlt(hdc, x, y, cx, cy, mem, 0, 0, w, h, rop);
  SelectObject(mem, old);
  DeleteDC(mem);
}

}  // namespace

HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  switch (type) {
    case IMAGE_BITMAP: {
      // Bitmap files are refused; bitmap resources go to LoadBitmapW.
      if (flags & LR_LOADFROMFILE) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
      }
      return LoadBitmapW(instance, name);
    }
    case IMAGE_ICON:
    case IMAGE_CURSOR:
      return LoadPicture(instance, name, type, cx, cy, flags);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  // Null and integer ids are not strings, so they pass through unconverted.
  if (!name || IS_INTRESOURCE(name)) return LoadImageW(instance, reinterpret_cast<LPCWSTR>(name), type, cx, cy, flags);
  std::u16string wide = AnsiToWide(name);
  // wide lives until LoadImageW returns; a cached entry keeps its own name copy made by NameKey.
  return LoadImageW(instance, reinterpret_cast<LPCWSTR>(wide.c_str()), type, cx, cy, flags);
}

HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name) {
  // The same as LoadImageW for an icon of default size with LR_SHARED.
  return static_cast<HICON>(LoadPicture(instance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
  return static_cast<HICON>(LoadImageA(instance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

BOOL WINAPI DestroyIcon(HICON icon) {
  auto object = FindIcon(icon);
  if (!object) return FALSE;
  // A shared picture belongs to the system; destroying it succeeds and keeps it.
  if (!object->shared) HandleTable::Instance().Remove(HandleId(icon), HandleKind::Other);
  return TRUE;
}

BOOL WINAPI DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

BOOL WINAPI DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker, UINT flags) {
  (void)step;
  (void)flicker;
  auto object = FindIcon(icon);
  if (!object) return FALSE;
  const Picture& p = object->picture;
  // If neither DI_MASK nor DI_IMAGE is set, both are used.
  if (!(flags & DI_NORMAL)) flags |= DI_NORMAL;
  // A zero size means the system metric with DI_DEFAULTSIZE, otherwise the picture's own size;
  // negative sizes also fall back to the picture's.
  if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : p.width;
  if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : p.height;
  if (cx <= 0) cx = p.width;
  if (cy <= 0) cy = p.height;
  // The colour picture is black where the mask lets the background through, as an icon's
  // XOR image is: the mask alone clears the picture's place, the picture alone is copied.
  HBITMAP mask = MakeBitmap(p, [](uint32_t px) { return (px & kTransparent) ? 0xFFFFFFu : 0u; });
  HBITMAP color = MakeBitmap(p, [](uint32_t px) { return (px & kTransparent) ? 0u : px; });
  if (!mask || !color) {
    if (mask) DeleteObject(mask);
    if (color) DeleteObject(color);
    return FALSE;
  }
  bool withMask = flags & DI_MASK, withImage = flags & DI_IMAGE;
  // ANDing with the mask clears opaque pixels to black and keeps the background where it is white.
  // XORing the colour then paints into the cleared pixels and leaves the rest alone. Without the
  // mask the colour is copied, with transparent pixels black.
  if (withMask) Blit(hdc, x, y, cx, cy, mask, p.width, p.height, SRCAND);
  if (withImage) Blit(hdc, x, y, cx, cy, color, p.width, p.height, withMask ? SRCINVERT : SRCCOPY);
  // Both bitmaps are built for each draw and deleted afterwards.
  DeleteObject(mask);
  DeleteObject(color);
  return TRUE;
}

BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON icon) {
  // DI_DEFAULTSIZE makes DrawIcon draw at the system icon size, not the picture's.
  return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_COMPAT | DI_DEFAULTSIZE);
}
