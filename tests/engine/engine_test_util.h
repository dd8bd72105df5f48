// Small helpers for the engine suites: owned test surfaces and pixel access.
#pragma once

#include <gtest/gtest.h>
#include <win/windows.h>
#include <winplat/gdi/engine_objects.h>

#include <cstdint>
#include <random>
#include <vector>

namespace enginetest {

inline int Bpp(ULONG format) {
  static const int bpp[] = {0, 1, 4, 8, 16, 24, 32};
  return format < 7 ? bpp[format] : 0;
}

// An engine bitmap locked for the test's lifetime.
class TestSurface {
 public:
  TestSurface(ULONG format, LONG w, LONG h, bool topDown = true, LONG stride = 0, void* bits = nullptr) {
    hbm_ = EngCreateBitmap(SIZEL{w, h}, stride, format, topDown ? BMF_TOPDOWN : 0, bits);
    EXPECT_NE(hbm_, nullptr);
    so_ = EngLockSurface(reinterpret_cast<HSURF>(hbm_));
  }
  ~TestSurface() {
    if (so_) EngUnlockSurface(so_);
    if (hbm_) EngDeleteSurface(reinterpret_cast<HSURF>(hbm_));
  }
  TestSurface(const TestSurface&) = delete;
  TestSurface& operator=(const TestSurface&) = delete;

  SURFOBJ* so() const { return so_; }
  HSURF hsurf() const { return reinterpret_cast<HSURF>(hbm_); }
  LONG w() const { return so_->sizlBitmap.cx; }
  LONG h() const { return so_->sizlBitmap.cy; }
  int bpp() const { return Bpp(so_->iBitmapFormat); }
  uint8_t* Row(LONG y) const { return static_cast<uint8_t*>(so_->pvScan0) + static_cast<ptrdiff_t>(y) * so_->lDelta; }

  uint32_t Get(LONG x, LONG y) const {
    const uint8_t* r = Row(y);
    switch (bpp()) {
      case 1: return (r[x / 8] >> (7 - x % 8)) & 1;
      case 4: return x % 2 ? r[x / 2] & 15 : r[x / 2] >> 4;
      case 8: return r[x];
      case 16: return r[2 * x] | r[2 * x + 1] << 8;
      case 24: return r[3 * x] | r[3 * x + 1] << 8 | r[3 * x + 2] << 16;
      default: return r[4 * x] | r[4 * x + 1] << 8 | r[4 * x + 2] << 16 | uint32_t(r[4 * x + 3]) << 24;
    }
  }
  void Set(LONG x, LONG y, uint32_t v) {
    uint8_t* r = Row(y);
    switch (bpp()) {
      case 1: r[x / 8] = (r[x / 8] & ~(0x80 >> x % 8)) | ((v & 1) << (7 - x % 8)); break;
      case 4: r[x / 2] = x % 2 ? (r[x / 2] & 0xF0) | (v & 15) : (r[x / 2] & 0x0F) | (v & 15) << 4; break;
      case 8: r[x] = uint8_t(v); break;
      case 16: r[2 * x] = uint8_t(v), r[2 * x + 1] = uint8_t(v >> 8); break;
      case 24: r[3 * x] = uint8_t(v), r[3 * x + 1] = uint8_t(v >> 8), r[3 * x + 2] = uint8_t(v >> 16); break;
      default:
        for (int i = 0; i < 4; ++i) r[4 * x + i] = uint8_t(v >> (8 * i));
    }
  }
  void Fill(uint32_t v) {
    for (LONG y = 0; y < h(); ++y)
      for (LONG x = 0; x < w(); ++x) Set(x, y, v);
  }
  void Randomize(std::mt19937& rng) {
    for (LONG y = 0; y < h(); ++y)
      for (size_t i = 0; i < static_cast<size_t>(std::abs(so_->lDelta)); ++i) Row(y)[i] = uint8_t(rng());
  }
  std::vector<uint32_t> Pixels() const {
    std::vector<uint32_t> v;
    for (LONG y = 0; y < h(); ++y)
      for (LONG x = 0; x < w(); ++x) v.push_back(Get(x, y));
    return v;
  }
  size_t Count(uint32_t v) const {
    size_t n = 0;
    for (LONG y = 0; y < h(); ++y)
      for (LONG x = 0; x < w(); ++x) n += Get(x, y) == v;
    return n;
  }

 private:
  HBITMAP hbm_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

inline LONG Mod(LONG a, LONG m) { return ((a % m) + m) % m; }

}  // namespace enginetest
