// A top-level window and its children painted afresh and read back as pixels.
#include <winplat/user/user_testing.h>
#include <winplat/user/user_window.h>

#include <cstring>

using namespace winplat;
using namespace winplat::user;

namespace winplat::user::testing {

bool RenderWindow(HWND topLevel, Image* out) {
  auto w = FindWindowObject(topLevel);
  if (!w || !out) return false;
  if (w->parent) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // What the live surface shows: the paints still pending are delivered in the message
  // loop's order, and nothing painted already is painted over. A window never shown is
  // drawn whole, as if it were.
  bool hidden = !(w->style & WS_VISIBLE);
  if (hidden) w->style |= WS_VISIBLE;
  PaintTree(topLevel, hidden || !w->surface);
  if (hidden) w->style &= ~WS_VISIBLE;
  if (!w->surface || !w->surfaceBits) return false;
  out->width = w->surfaceSize.cx;
  out->height = w->surfaceSize.cy;
  out->pixels.resize(static_cast<size_t>(out->width) * static_cast<size_t>(out->height));
  std::memcpy(out->pixels.data(), w->surfaceBits, out->pixels.size() * sizeof(uint32_t));
  for (auto& p : out->pixels) p &= 0x00FFFFFF;
  return true;
}

}  // namespace winplat::user::testing
