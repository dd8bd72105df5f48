// UTF-8/UTF-16 conversion and the case folding used by paths, registry and INI names.
#pragma once

#include <win/base.h>

#include <string>
#include <string_view>

namespace winplat {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// Length of a terminated wide string; 0 for null.
size_t WideLength(const WCHAR* text);
inline std::u16string_view WideView(const WCHAR* text) {
  return text ? std::u16string_view(text, WideLength(text)) : std::u16string_view();
}

// Upper case as Windows' case-insensitive file and registry names compare (ASCII, Latin-1,
// Latin Extended-A, Greek, Cyrillic, full-width Latin).
char16_t UpcaseChar(char16_t c);
char16_t DowncaseChar(char16_t c);
std::u16string Upcase(std::u16string_view text);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
int CompareNoCase(std::u16string_view a, std::u16string_view b);

}  // namespace winplat
