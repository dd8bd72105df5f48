// LoadString over RT_STRING blocks: block id / 16 + 1 holds ids id & ~15 .. id | 15, each a
// length-prefixed UTF-16 string.
#include "resource_lookup.h"

#include <win/resource.h>
#include <winplat/text/codepage.h>

#include <cstring>
#include <string>

namespace {

// The string of an id, or null (last error set) when it is missing or its block is damaged.
const BYTE* FindString(HINSTANCE module, UINT id, WORD* length) {
  auto found = winplat::modules::Locate(module, reinterpret_cast<LPCWSTR>(RT_STRING.id),
                                        MAKEINTRESOURCEW((id >> 4) + 1), 0);
  if (!found) return nullptr;
  const BYTE* data = found->entry->data;
  const size_t size = data ? found->entry->size : 0;
  size_t pos = 0;
  for (UINT i = 0;; ++i) {
    WORD count;
    if (pos + 2 > size) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return nullptr;
    }
    std::memcpy(&count, data + pos, 2);
    if (pos + 2 + size_t(count) * 2 > size) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return nullptr;
    }
    if (i == (id & 15)) {
      if (!count) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
      }
      *length = count;
      return data + pos + 2;
    }
    pos += 2 + size_t(count) * 2;
  }
}

}  // namespace

int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard guard(winplat::modules::LoaderLock());
  WORD length = 0;
  const BYTE* text = FindString(hInstance, uID, &length);
  if (cchBufferMax == 0) {
    // The caller's buffer receives a pointer to the read-only string itself.
    const void* pointer = text;
    std::memcpy(lpBuffer, &pointer, sizeof pointer);
    return text ? length : 0;
  }
  int copied = text ? std::min<int>(length, cchBufferMax - 1) : 0;
  if (copied) std::memcpy(lpBuffer, text, size_t(copied) * sizeof(WCHAR));
  lpBuffer[copied] = 0;
  return copied;
}

int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard guard(winplat::modules::LoaderLock());
  WORD length = 0;
  const BYTE* text = FindString(hInstance, uID, &length);
  std::string ansi;
  if (text) {
    std::u16string wide(length, u'\0');
    std::memcpy(wide.data(), text, size_t(length) * sizeof(WCHAR));
    ansi = winplat::WideToAnsi(wide);
  }
  // Cut to the buffer, never through a double-byte character.
  size_t keep = 0;
  while (keep < ansi.size()) {
    size_t step = winplat::IsLeadByte(RV_CP_ACP, static_cast<BYTE>(ansi[keep])) && keep + 1 < ansi.size() ? 2 : 1;
    if (keep + step > size_t(cchBufferMax) - 1) break;
    keep += step;
  }
  std::memcpy(lpBuffer, ansi.data(), keep);
  lpBuffer[keep] = 0;
  return static_cast<int>(keep);
}
