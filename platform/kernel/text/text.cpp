/*
 * Converts UTF-16 to UTF-8 and back, counts wide strings, and maps case for ASCII, Latin-1, Latin
 * Extended-A, Greek, basic Cyrillic and fullwidth Latin. Case is mapped one unit at a time through
 * a fixed table of ranges, with no locale involved. Upcase, CompareNoCase and EqualsNoCase all
 * fold through UpcaseChar, so they agree on which letters match. Text that cannot be converted
 * becomes U+FFFD in both directions; neither converter fails.
 */
#include <winplat/text/text.h>

namespace winplat {

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    // The byte count follows the range; 0x1F600 becomes the four bytes F0 9F 98 80.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    char32_t c;
    size_t n;
    // The lead byte fixes the sequence length and supplies its payload bits.
    if (b < 0x80) {
      c = b;
      n = 1;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      n = 4;
    } else {
      // A stray continuation byte, or a byte from 0xF8 up, becomes one U+FFFD per byte.
      out += u'\uFFFD';
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text fails. On any failure only the lead byte is
    // consumed, so the following bytes are read afresh.
    bool ok = i + n <= text.size();
    for (size_t k = 1; ok && k < n; ++k) {
      unsigned char t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) ok = false;
      else c = (c << 6) | (t & 0x3F);
    }
    // Overlong forms are refused: they would let "\xC0\xAF" pass for '/'.
    static const char32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Besides overlong forms, this rejects values above 0x10FFFF and encoded surrogates such as ED
    // A0 80.
    if (!ok || c < kShortest[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    // Code points above the BMP are split back into a surrogate pair.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += n;
  }
  return out;
}

size_t WideLength(const WCHAR* text) {
  // A null string has length 0.
  if (!text) return 0;
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

char16_t UpcaseChar(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? c - 0x20 : c;
  // Latin-1 lower case is E0 to FE, except F7, the division sign; FF has its capital in Latin
  // Extended-A.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  // Examples: 0x101 becomes 0x100, and in an odd-based run 0x13A becomes 0x139. 0x131, 0x138,
  // 0x149 and 0x17F have no partner in this block and stay unchanged.
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs: upper case even except in the two odd-based runs.
    bool oddBased = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddBased) return (c % 2 == 0) ? c - 1 : c;
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 1) ? c - 1 : c;
  }
  // Greek skips final sigma 0x3C2, whose slot 0x3A2 is empty.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  // 0x450 to 0x45F pair with 0x400 to 0x40F, which sit 0x50 lower.
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
  return c;
}

// This mirrors UpcaseChar, except that 0x130 is also kept as it is.
char16_t DowncaseChar(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? c + 0x20 : c;
  // D7, the multiplication sign, is not a letter and is skipped.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F) {
    bool oddBased = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddBased) return (c % 2 == 1) ? c + 1 : c;
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 0) ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;
  return c;
}

std::u16string Upcase(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) c = UpcaseChar(c);
  return out;
}

// The common prefix is compared first, then length decides: "ab" against "ABC" gives -1.
int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t x = UpcaseChar(a[i]), y = UpcaseChar(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  // The size test first skips the scan for strings of different lengths.
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

}  // namespace winplat
