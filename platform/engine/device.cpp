// The engine's record of an enabled driver instance (what an HDEV stands for).
#include <winplat/gdi/engine_objects.h>

#include <algorithm>
#include <cstring>

namespace winplat::engine {

// A linear search of the driver's table in which the first matching index wins. The result is null
// when the driver did not supply that function.
PFN Device::Function(ULONG index) const {
  for (const DRVFN& f : functions)
    if (f.iFunc == index) return f.pfn;
  return nullptr;
}

std::shared_ptr<Palette> Device::DefaultPalette() const { return FindPalette(devInfo.hpalDefault); }

HDEV CreateDevice(const DRVENABLEDATA* ded, DHPDEV dhpdev, const GDIINFO* gdi, const DEVINFO* dev) {
  auto d = std::make_shared<Device>();
  d->dhpdev = dhpdev;
  // At most 256 entries are copied, whatever ded->c says.
  if (ded && ded->pdrvfn) d->functions.assign(ded->pdrvfn, ded->pdrvfn + std::min<ULONG>(ded->c, 256));
  if (gdi) {
    d->gdiInfo = *gdi;
    ULONG cx = gdi->cxHTPat, cy = gdi->cyHTPat;
    // The user halftone pattern, cx * cy elements, is copied only when a user size is declared,
    // the pointer is set and both dimensions are within the limits. Otherwise userPattern stays
    // empty.
    if (gdi->ulHTPatternSize == HT_PATSIZE_USER && gdi->pHTPatA && cx >= 1 && cy >= 1 && cx <= HT_USERPAT_CX_MAX &&
        cy <= HT_USERPAT_CY_MAX)
      d->userPattern.assign(gdi->pHTPatA, gdi->pHTPatA + cx * cy);
    // GDI keeps no pointer into the driver's buffer.
    d->gdiInfo.pHTPatA = d->gdiInfo.pHTPatB = d->gdiInfo.pHTPatC = nullptr;
  }
  if (dev) d->devInfo = *dev;
  // Registering the device produces the handle, which is then stored back on the device.
  HDEV h = AddHandle<HDEV>(d);
  d->handle = h;
  return h;
}

BOOL DeleteDevice(HDEV hdev) {
  // The result is TRUE only if a handle of that kind was found and removed.
  return HandleTable::Instance().Remove(HandleId(hdev), HandleKind::Other) != nullptr;
}

std::shared_ptr<Device> FindDevice(HDEV hdev) {
  if (!hdev) return nullptr;
  return LookupHandle<Device>(hdev, HandleKind::Other);
}

void SetDeviceAborted(HDEV hdev, bool aborted) {
  // Unknown or null handles are ignored.
  if (auto d = FindDevice(hdev)) d->aborted = aborted;
}

}  // namespace winplat::engine
