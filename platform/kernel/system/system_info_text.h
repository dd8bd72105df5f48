// How the system-information calls hand strings back: the size protocols of Windows.
#pragma once

#include <win/error.h>

#include <cstring>
#include <string>

namespace winplat {

// GetWindowsDirectory and GetEnvironmentVariable: the length without the terminator when
// it fits, else the size needed with it (and the buffer is left alone).
template <class C>
UINT DeliverFolderStyle(const std::basic_string<C>& text, C* buffer, size_t size) {
  if (!buffer || size <= text.size()) return static_cast<UINT>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(C));
  return static_cast<UINT>(text.size());
}

}  // namespace winplat
