/*
 * Converts between UTF-16 and the code pages IsSupportedCodePage accepts. Both directions pass
 * ASCII through unchanged. Pages 1252 and 437 use the upper-half tables, 936 uses per-thread iconv
 * GBK converters, and 65001 uses the UTF-8 helpers. Any other page, 20127 included, handles only
 * ASCII. ResolveCodePage first maps the pseudo pages 0, 1 and 3 onto the machine's pages.
 * AnsiToWide and WideToAnsi fix the page to the ANSI one, and CopyAnsiField builds on WideToAnsi
 * to fill fixed-size byte fields.
 */
#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

#include <iconv.h>

#include <algorithm>
#include <cstring>

namespace winplat {
namespace {

// Windows-1252's 0x80-0x9F block; zero where the page leaves the byte undefined.
const char16_t k1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Code page 437's upper half.
const char16_t k437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x207F, 0x25A0};

// One iconv pair per thread for GBK; iconv_open is too slow to repeat per character.
struct GbkConverters {
  // Both fields start at iconv_open's failure value, so the destructor closes only the descriptors
  // that actually opened.
  iconv_t toUtf16 = reinterpret_cast<iconv_t>(-1);
  iconv_t fromUtf16 = reinterpret_cast<iconv_t>(-1);
  GbkConverters() {
    toUtf16 = iconv_open("UTF-16LE", "GBK");
    fromUtf16 = iconv_open("GBK", "UTF-16LE");
  }
  ~GbkConverters() {
    if (toUtf16 != reinterpret_cast<iconv_t>(-1)) iconv_close(toUtf16);
    if (fromUtf16 != reinterpret_cast<iconv_t>(-1)) iconv_close(fromUtf16);
  }
};

GbkConverters& Gbk() {
  // Each thread opens its pair on first use and closes it when the thread exits, so conversion
  // state is never shared between threads.
  thread_local GbkConverters converters;
  return converters;
}

// One GBK character (one or two bytes) to UTF-16; 0 when it has no mapping.
char16_t DecodeGbk(const unsigned char* bytes, size_t n) {
  if (n == 1 && bytes[0] == 0x80) return 0x20AC;  // Windows' euro sign in 936
  auto cd = Gbk().toUtf16;
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  // Resets the shift state, so that an earlier failed call cannot affect this character.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[2] = {static_cast<char>(bytes[0]), n > 1 ? static_cast<char>(bytes[1]) : '\0'};
  char out[4];
  char* inp = in;
  char* outp = out;
  size_t inLeft = n, outLeft = sizeof out;
  // Exactly one UTF-16 unit must come out, which leaves 2 of the 4 output bytes. Anything else
  // counts as unmapped.
  if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) || outLeft != 2) return 0;
  return static_cast<char16_t>(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
}

// One UTF-16 unit to GBK bytes; empty when it has no mapping.
std::string EncodeGbk(char16_t c) {
  if (c == 0x20AC) return std::string(1, '\x80');
  auto cd = Gbk().fromUtf16;
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // The unit is split low byte first, to match UTF-16LE.
  char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  char out[8];
  char* inp = in;
  char* outp = out;
  size_t inLeft = 2, outLeft = sizeof out;
  if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) return {};
  // The length is the number of bytes iconv wrote, normally 1 or 2.
  return std::string(out, sizeof out - outLeft);
}

}  // namespace

// Pages other than 0, 1 and 3 pass through unchanged, even when they are not supported.
UINT ResolveCodePage(UINT codePage) {
  switch (codePage) {
    case 0:  // CP_ACP
    case 3:  // CP_THREAD_ACP
      return Machine().ansiCodePage;
    case 1:  // CP_OEMCP
      return Machine().oemCodePage;
    default:
      return codePage;
  }
}

bool IsSupportedCodePage(UINT codePage) {
  UINT cp = ResolveCodePage(codePage);
  return cp == 936 || cp == 1252 || cp == 437 || cp == 65001 || cp == 20127;
}

// Only 936 has lead bytes, and those run from 0x81 to 0xFE.
bool IsLeadByte(UINT codePage, BYTE b) { return ResolveCodePage(codePage) == 936 && b >= 0x81 && b <= 0xFE; }

std::optional<std::u16string> DecodeBytes(UINT codePage, std::string_view bytes, bool strict) {
  UINT cp = ResolveCodePage(codePage);
  if (cp == 65001) {
    std::u16string out = FromUtf8(bytes);
    // Strict decoding fails only when a U+FFFD does not re-encode to the same bytes, so a U+FFFD
    // that was genuinely encoded in the input is accepted.
    if (strict && out.find(u'\uFFFD') != std::u16string::npos && ToUtf8(out) != bytes) return std::nullopt;
    return out;
  }
  std::u16string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char b = p[i];
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      continue;
    }
    char16_t c = 0;
    if (cp == 1252) {
      // Bytes from 0xA0 to 0xFF map to the code point of the same value. The table covers 0x80 to
      // 0x9F.
      c = b >= 0xA0 ? b : k1252High[b - 0x80];
      if (!c) c = b;  // undefined bytes map to the same control code, as Windows does
    } else if (cp == 437) {
      c = k437High[b - 0x80];
    } else if (cp == 936) {
      // In 936, 0x80 and 0xFF stand alone. A lead byte at the end of the input stays unmapped.
      // When a pair fails to decode, i is not advanced, so the trail byte is decoded again on its
      // own.
      if (b == 0x80 || b == 0xFF) {
        c = DecodeGbk(p + i, 1);
      } else if (i + 1 < n) {
        c = DecodeGbk(p + i, 2);
        if (c) ++i;
      }
    }
    // In strict mode the first unmappable byte fails the whole call. Otherwise it becomes '?'.
    if (!c) {
      if (strict) return std::nullopt;
      c = u'?';
    }
    out += c;
  }
  return out;
}

std::string EncodeText(UINT codePage, std::u16string_view text, char defaultChar, bool* usedDefault) {
  UINT cp = ResolveCodePage(codePage);
  // The flag is reset first, so it reports only this call.
  if (usedDefault) *usedDefault = false;
  if (cp == 65001) return ToUtf8(text);
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    std::string bytes;
    if (cp == 1252) {
      // For 1252 the Latin-1 range is tried first, then the 0x80 to 0x9F table, then the undefined
      // control codes.
      if (c >= 0xA0 && c <= 0xFF) bytes = std::string(1, static_cast<char>(c));
      for (int k = 0; bytes.empty() && k < 32; ++k)
        if (k1252High[k] == c) bytes = std::string(1, static_cast<char>(0x80 + k));
      // The five undefined bytes decode to the same control codes and must encode back.
      if (bytes.empty() && c >= 0x80 && c < 0xA0 && !k1252High[c - 0x80]) bytes = std::string(1, static_cast<char>(c));
    } else if (cp == 437) {
      for (int k = 0; bytes.empty() && k < 128; ++k)
        if (k437High[k] == c) bytes = std::string(1, static_cast<char>(0x80 + k));
    } else if (cp == 936) {
      bytes = EncodeGbk(c);
    }
    // Each UTF-16 unit that has no mapping adds one defaultChar and sets the flag.
    if (bytes.empty()) {
      bytes = std::string(1, defaultChar);
      if (usedDefault) *usedDefault = true;
    }
    out += bytes;
  }
  return out;
}

// Non-strict decoding never returns nullopt, so the dereference always has a value.
std::u16string AnsiToWide(std::string_view text) { return *DecodeBytes(0, text, false); }
std::string WideToAnsi(std::u16string_view text) { return EncodeText(0, text); }
// A null pointer gives an empty string.
std::u16string AnsiToWide(const char* text) { return text ? AnsiToWide(std::string_view(text)) : std::u16string(); }

// Zero-fills the field, then keeps as many whole characters as fit in size - 1 bytes, stopping at
// an embedded zero. With size 3 and "A" followed by a two-byte character, only "A" is kept,
// because 1 + 2 exceeds 2.
void CopyAnsiField(char* out, size_t size, std::u16string_view text) {
  if (!out || size == 0) return;
  std::string bytes = WideToAnsi(text);
  UINT page = ResolveCodePage(RV_CP_ACP);
  size_t keep = 0;
  while (keep < bytes.size() && bytes[keep]) {
    size_t step = IsLeadByte(page, static_cast<BYTE>(bytes[keep])) ? 2 : 1;
    if (keep + step > size - 1) break;
    keep += step;
  }
  // A lead byte as the very last byte can push keep one past the end; this clamps it back.
  keep = std::min(keep, bytes.size());
  std::memset(out, 0, size);
  std::memcpy(out, bytes.data(), keep);
}

}  // namespace winplat
