// Halftone screens: the device's own threshold pattern from GDIINFO, or the engine's
// standard clustered-dot and dispersed-dot screens.
#include <winplat/gdi/engine_raster.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace winplat::engine {

namespace {

LONG Mod(LONG a, LONG m) {
  LONG r = a % m;
  return r < 0 ? r + m : r;
}

unsigned Bayer(unsigned x, unsigned y, unsigned bits) {
  unsigned v = 0;
  for (unsigned i = 0; i < bits; ++i) {
    unsigned bx = (x >> i) & 1, by = (y >> i) & 1;
    v |= ((bx ^ by) << (2 * (bits - 1 - i) + 1)) | (by << (2 * (bits - 1 - i)));
  }
  return v;
}

}  // namespace

uint8_t Screen::At(LONG x, LONG y) const {
  return thresholds[static_cast<size_t>(Mod(y, height)) * width + Mod(x, width)];
}

Screen StandardScreen(ULONG patternSize) {
  static const int sizes[] = {2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 16, 16, 16, 16, 8};
  int n = patternSize < std::size(sizes) ? sizes[patternSize] : 8;
  bool clustered = patternSize >= std::size(sizes) || (patternSize & 1) || patternSize == HT_PATSIZE_USER;
  Screen s;
  s.width = s.height = n;
  std::vector<int> order(n * n);
  std::iota(order.begin(), order.end(), 0);
  std::vector<double> key(n * n);
  unsigned bits = 0;
  while ((1 << bits) < n) ++bits;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      double dx = x + 0.5 - n / 2.0, dy = y + 0.5 - n / 2.0;
      // Clustered: the dot grows from the centre; ties broken by angle so the growth is stable.
      key[y * n + x] = clustered ? (dx * dx + dy * dy) * 64 + std::atan2(dy, dx) : Bayer(x, y, bits);
    }
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key[a] < key[b]; });
  s.thresholds.assign(n * n, 0);
  int cells = n * n;
  for (int rank = 0; rank < cells; ++rank) {
    // The first cell turns black first as the grey falls: it carries the highest threshold.
    int t = cells == 1 ? 128 : 255 - rank * 254 / (cells - 1);
    s.thresholds[order[rank]] = static_cast<uint8_t>(t);
  }
  return s;
}

std::shared_ptr<const Screen> DeviceScreen(Device* device) {
  static const auto standard = std::make_shared<const Screen>(StandardScreen(HT_PATSIZE_8x8_M));
  if (!device) return standard;
  std::lock_guard lock(device->screenMutex);
  if (!device->screen) {
    if (!device->userPattern.empty()) {
      // A user pattern byte v darkens the pixel for every grey below 256 - v.
      auto s = std::make_shared<Screen>();
      s->width = static_cast<int>(device->gdiInfo.cxHTPat);
      s->height = static_cast<int>(device->gdiInfo.cyHTPat);
      for (BYTE v : device->userPattern) s->thresholds.push_back(static_cast<uint8_t>(std::clamp(256 - int(v), 1, 255)));
      device->screen = s;
    } else {
      device->screen = std::make_shared<const Screen>(StandardScreen(device->gdiInfo.ulHTPatternSize));
    }
  }
  return device->screen;
}

ColorWriter::ColorWriter(const SURFOBJ* target, const Bitmap& bm, POINTL org) : origin(org) {
  palette = SurfacePalette(target);
  if (bm.bpp == 1) {
    halftone = true;
    black = palette->FromRgb(0x000000);
    white = palette->FromRgb(0xFFFFFF);
    screen = DeviceScreen(SurfaceDevice(target).get());
  }
}

uint32_t ColorWriter::Pixel(ULONG rgb, LONG x, LONG y) const {
  if (halftone) return GreyOf(rgb) >= screen->At(x - origin.x, y - origin.y) ? white : black;
  return palette->FromRgb(rgb);
}

}  // namespace winplat::engine
