// Surfaces: engine bitmaps over caller or owned bits, device surfaces, locking and hooks.
#include <winplat/gdi/engine_raster.h>

#include <map>

namespace winplat::engine {

namespace {

// Guards both maps below. Register, ~Surface, SurfaceFromSurfObj, EngLockSurface and
// EngUnlockSurface each take it before touching either map.
std::mutex g_surfaceMutex;
// Every live surface by its SURFOBJ, and the references EngLockSurface holds.
std::map<const SURFOBJ*, std::weak_ptr<Surface>>& Live() {
  // Holds weak pointers, so this map never keeps a surface alive. Entries are keyed by the address
  // of the SURFOBJ embedded in each Surface and are erased by ~Surface.
  static std::map<const SURFOBJ*, std::weak_ptr<Surface>> m;
  return m;
}
// One entry per locked surface. The strong reference keeps the Surface alive after
// EngDeleteSurface drops its handle, and count tracks nested EngLockSurface calls.
struct LockRef {
  std::shared_ptr<Surface> surface;
  int count = 0;
};
std::map<const SURFOBJ*, LockRef>& Locks() {
  static std::map<const SURFOBJ*, LockRef> m;
  return m;
}

// Gives the new surface a handle and writes that handle back into its SURFOBJ before publishing
// the surface in the live map under the mutex.
HSURF Register(const std::shared_ptr<Surface>& s) {
  HSURF h = AddHandle<HSURF>(s);
  s->so.hsurf = h;
  std::lock_guard lock(g_surfaceMutex);
  Live()[&s->so] = s;
  return h;
}

}  // namespace

// Runs when the last strong reference goes, from the handle table or the lock map. It takes
// g_surfaceMutex, so no caller may drop the last reference while already holding that mutex.
Surface::~Surface() {
  std::lock_guard lock(g_surfaceMutex);
  Live().erase(&so);
}

// Maps a driver-visible SURFOBJ pointer back to its Surface. It returns null for a null pointer,
// for an unknown pointer, or for a surface that is already being destroyed.
std::shared_ptr<Surface> SurfaceFromSurfObj(const SURFOBJ* pso) {
  if (!pso) return nullptr;
  std::lock_guard lock(g_surfaceMutex);
  auto it = Live().find(pso);
  return it == Live().end() ? nullptr : it->second.lock();
}

std::shared_ptr<Surface> FindSurface(HSURF hsurf) { return LookupHandle<Surface>(hsurf, HandleKind::GdiObject); }

// Finds the device through the hdev stored by EngAssociateSurface, so a surface that was never
// associated has no device.
std::shared_ptr<Device> SurfaceDevice(const SURFOBJ* pso) {
  if (!pso || !pso->hdev) return nullptr;
  auto d = HandleTable::Instance().Find(HandleId(pso->hdev), HandleKind::Other);
  return std::dynamic_pointer_cast<Device>(d);
}

// Tries the surface's own palette first, then the associated device's default palette if it suits
// the surface's depth, and finally the default palette for the format.
std::shared_ptr<Palette> SurfacePalette(const SURFOBJ* pso) {
  if (!pso) return DefaultPalette(BMF_24BPP);
  if (auto s = SurfaceFromSurfObj(pso); s && s->palette) return s->palette;
  if (auto d = SurfaceDevice(pso)) {
    // For example, an 8bpp surface accepts an indexed device palette of up to 1 << 8 = 256
    // entries. The depth is capped at 16 so that 24 and 32bpp formats don't shift by 24 or 32.
    auto p = d->DefaultPalette();
    // A device palette only describes surfaces of the device's own depth.
    if (p && (p->mode != PAL_INDEXED || p->colors.size() <= (1u << std::min(BitsPerPixel(pso->iBitmapFormat), 16))))
      return p;
  }
  return DefaultPalette(pso->iBitmapFormat);
}

// Does nothing for an unknown handle.
void SetSurfacePalette(HSURF hsurf, std::shared_ptr<Palette> palette) {
  if (auto s = FindSurface(hsurf)) s->palette = std::move(palette);
}

// Returns 0 for any unrecognised format, and callers treat 0 as invalid.
int BitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

// Fails with ERROR_INVALID_PARAMETER for surfaces without scan memory, for empty sizes, for
// unknown formats, or for strides shorter than one row.
bool BitmapOf(const SURFOBJ* pso, Bitmap* out) {
  if (!pso || !pso->pvScan0 || pso->sizlBitmap.cx <= 0 || pso->sizlBitmap.cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  int bpp = BitsPerPixel(pso->iBitmapFormat);
  // For example, 10 pixels at 4bpp need (40 + 7) / 8 = 5 bytes per row.
  size_t rowBytes = (static_cast<size_t>(pso->sizlBitmap.cx) * bpp + 7) / 8;
  // lDelta is negative for bottom-up bitmaps, so its magnitude is compared. It is widened to 64
  // bits before being negated.
  size_t stride = static_cast<size_t>(pso->lDelta < 0 ? -static_cast<int64_t>(pso->lDelta) : pso->lDelta);
  if (!bpp || stride < rowBytes) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  out->scan0 = static_cast<uint8_t*>(pso->pvScan0);
  out->delta = pso->lDelta;
  out->width = pso->sizlBitmap.cx;
  out->height = pso->sizlBitmap.cy;
  out->bpp = bpp;
  out->format = pso->iBitmapFormat;
  return true;
}

}  // namespace winplat::engine

using namespace winplat;
using namespace winplat::engine;

// lWidth is the row stride in bytes. pvBits, if given, supplies the memory; otherwise the Surface
// allocates and owns it.
ENGAPI HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  int bpp = BitsPerPixel(iFormat);
  if (!bpp || sizl.cx <= 0 || sizl.cy <= 0 || lWidth < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  uint64_t rowBytes = (static_cast<uint64_t>(sizl.cx) * bpp + 7) / 8;
  uint64_t stride = static_cast<uint64_t>(lWidth);
  // A too-short stride is an error when the caller supplies bits. For owned memory it is replaced
  // by the row size rounded up to 4 bytes, so 5 becomes 8.
  if (stride < rowBytes) {
    if (pvBits) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    stride = (rowBytes + 3) & ~uint64_t(3);
  }
  uint64_t total = stride * static_cast<uint64_t>(sizl.cy);
  // Keeps the buffer below 2^31 bytes, so that cjBits fits in ULONG and the stride fits in a LONG
  // lDelta.
  if (total > 0x7FFFFFFFu) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto s = std::make_shared<Surface>();
  uint8_t* bits = static_cast<uint8_t*>(pvBits);
  if (!bits) {
    // The owned buffer lives as long as the Surface. Bits supplied by the caller are never freed
    // here.
    s->owned.reset(new (std::nothrow) uint8_t[total]);
    if (!s->owned) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    if (!(fl & BMF_NOZEROINIT)) std::memset(s->owned.get(), 0, total);
    bits = s->owned.get();
  }
  SURFOBJ& so = s->so;
  so.sizlBitmap = sizl;
  so.cjBits = static_cast<ULONG>(total);
  so.pvBits = bits;
  bool topDown = fl & BMF_TOPDOWN;
  // Bottom-up bitmaps start scan 0 at the last row in memory and step backwards. For example, cy 3
  // with stride 8 gives pvScan0 = bits + 16 and lDelta = -8.
  so.pvScan0 = topDown ? bits : bits + (sizl.cy - 1) * stride;
  so.lDelta = topDown ? static_cast<LONG>(stride) : -static_cast<LONG>(stride);
  so.iUniq = NextUniq();
  so.iBitmapFormat = iFormat;
  so.iType = STYPE_BITMAP;
  // Only these four flags are kept in fjBitmap.
  so.fjBitmap = static_cast<USHORT>(fl & (BMF_TOPDOWN | BMF_NOZEROINIT | BMF_DONTCACHE | BMF_USERMEM));
  return reinterpret_cast<HBITMAP>(Register(s));
}

// Records only the driver's handle, the size, the compatible format and the type. No pixel memory
// is allocated.
static HSURF CreateDeviceManaged(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat, USHORT type) {
  if (sizl.cx <= 0 || sizl.cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto s = std::make_shared<Surface>();
  s->so.dhsurf = dhsurf;
  s->so.sizlBitmap = sizl;
  s->so.iBitmapFormat = iFormatCompat;
  s->so.iType = type;
  s->so.iUniq = NextUniq();
  return Register(s);
}

ENGAPI HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
  return CreateDeviceManaged(dhsurf, sizl, iFormatCompat, STYPE_DEVICE);
}

ENGAPI HBITMAP APIENTRY EngCreateDeviceBitmap(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
  return reinterpret_cast<HBITMAP>(CreateDeviceManaged(dhsurf, sizl, iFormatCompat, STYPE_DEVBITMAP));
}

// Stores hdev and dhpdev for SurfaceDevice and EngCheckAbort, and records the driver's hook flags.
// An unknown surface fails without setting a last error.
ENGAPI BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  auto s = FindSurface(hsurf);
  if (!s) return FALSE;
  auto d = FindDevice(hdev);
  if (!d) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  s->so.hdev = hdev;
  s->so.dhpdev = d->dhpdev;
  s->hooks = flHooks;
  return TRUE;
}

ENGAPI BOOL APIENTRY EngMarkBandingSurface(HSURF hsurf) {
  auto s = FindSurface(hsurf);
  if (!s) return FALSE;
  s->banding = true;
  return TRUE;
}

// Each call adds a strong reference and one to the count. Each call must be balanced by an
// EngUnlockSurface with the returned pointer.
ENGAPI SURFOBJ* APIENTRY EngLockSurface(HSURF hsurf) {
  auto s = FindSurface(hsurf);
  if (!s) return nullptr;
  std::lock_guard lock(g_surfaceMutex);
  LockRef& ref = Locks()[&s->so];
  ref.surface = s;
  ++ref.count;
  return &s->so;
}

ENGAPI VOID APIENTRY EngUnlockSurface(SURFOBJ* pso) {
  std::shared_ptr<Surface> last;  // released after the lock, since ~Surface takes it
  {
    std::lock_guard lock(g_surfaceMutex);
    auto it = Locks().find(pso);
    if (it == Locks().end()) return;
    // The reference is dropped only when the nested locks reach zero. An unknown pointer is
    // ignored.
    if (--it->second.count <= 0) {
      last = std::move(it->second.surface);
      Locks().erase(it);
    }
  }
}

ENGAPI BOOL APIENTRY EngDeleteSurface(HSURF hsurf) {
  // A locked surface stays readable until its last EngUnlockSurface.
  if (!FindSurface(hsurf)) return FALSE;
  // This drops only the handle table's reference. The Surface is freed once no lock holds it
  // either.
  return HandleTable::Instance().Remove(HandleId(hsurf), HandleKind::GdiObject) != nullptr;
}

// Returns false when no device is associated or when the device has not been marked aborted.
ENGAPI BOOL APIENTRY EngCheckAbort(SURFOBJ* pso) {
  auto d = SurfaceDevice(pso);
  return d && d->aborted;
}
