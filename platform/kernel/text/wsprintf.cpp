// wsprintf/wvsprintf: Windows' small printf, with its 1024-character output limit.
#include <win/strings.h>
#include <winplat/text/codepage.h>

#include <algorithm>
#include <string>

namespace {

// A negative max means no limit. Otherwise at most max units are read, so a precision-bounded %s
// never scans past what it prints.
template <class C>
size_t BoundedLength(const C* s, long max) {
  size_t n = 0;
  while ((max < 0 || n < static_cast<size_t>(max)) && s[n]) ++n;
  return n;
}

// The tag argument's type selects the overload: the same width is copied, and a different width is
// converted through the ANSI page.
std::string ToOut(const char* s, size_t n, char) { return std::string(s, n); }
std::string ToOut(const char16_t* s, size_t n, char) { return winplat::WideToAnsi(std::u16string_view(s, n)); }
std::u16string ToOut(const char* s, size_t n, char16_t) { return winplat::AnsiToWide(std::string_view(s, n)); }
std::u16string ToOut(const char16_t* s, size_t n, char16_t) { return std::u16string(s, n); }

// Digits are inserted at the front, most significant last. The do-while makes 0 print as "0". For
// example, 255 in base 16 with upperHex gives "FF".
template <class C>
std::basic_string<C> Digits(unsigned long value, unsigned base, bool upperHex) {
  const char* set = upperHex ? "0123456789ABCDEF" : "0123456789abcdef";
  std::basic_string<C> out;
  do {
    out.insert(out.begin(), static_cast<C>(set[value % base]));
    value /= base;
  } while (value);
  return out;
}

// Reads the format once; the output is cut to the limit at the end.
template <class C>
int Format(C* out, const C* fmt, va_list args) {
  // One unit is kept back for the terminator.
  constexpr size_t kMax = WSPRINTF_LIMIT - 1;
  using Str = std::basic_string<C>;
  if (!out) return 0;
  // A null format gives an empty string and returns 0.
  if (!fmt) {
    *out = 0;
    return 0;
  }
  Str buf;
  const C* f = fmt;
  // The loop stops once the buffer reaches kMax. A single directive can push past that, and the
  // excess is trimmed at the end.
  while (*f && buf.size() < kMax) {
    if (*f != '%') {
      buf += *f++;
      continue;
    }
    ++f;
    bool left = false, zero = false, alt = false;
    // Flags may come in any order and may repeat.
    for (;; ++f) {
      if (*f == '-') left = true;
      else if (*f == '0') zero = true;
      else if (*f == '#') alt = true;
      else break;
    }
    size_t width = 0;
    while (*f >= '0' && *f <= '9') width = std::min<size_t>(width * 10 + (*f++ - '0'), kMax);
    long precision = -1;
    if (*f == '.') {
      ++f;
      precision = 0;
      while (*f >= '0' && *f <= '9') precision = std::min<long>(precision * 10 + (*f++ - '0'), kMax);
    }
    // Size prefix: 0 the caller's own width, 'h' narrow, 'l' wide (for strings and chars).
    char size = 0;
    // 'w' is the same as 'l'.
    if (*f == 'h' || *f == 'l' || *f == 'w') {
      size = *f == 'h' ? 'h' : 'l';
      ++f;
    }
    C type = *f;
    // A '%' at the very end of the format ends the output.
    if (!type) break;
    ++f;
    // In wsprintfA, %s reads a narrow string and %S a wide one; %hS reads a narrow one, because an
    // explicit size overrides the swap below.
    bool wideArg = sizeof(C) == 2;  // %s and %c take the caller's own width
    if (size == 'h') wideArg = false;
    if (size == 'l') wideArg = true;
    if ((type == 'S' || type == 'C') && !size) wideArg = !wideArg;

    Str body;
    Str prefix;
    bool numeric = false;
    switch (type) {
      case 's':
      case 'S': {
        if (wideArg) {
          auto* s = va_arg(args, const char16_t*);
          // A null string argument prints "(null)".
          if (!s) s = u"(null)";
          body = ToOut(s, BoundedLength(s, precision), C());
        } else {
          auto* s = va_arg(args, const char*);
          if (!s) s = "(null)";
          body = ToOut(s, BoundedLength(s, precision), C());
        }
        // Precision is applied again after conversion, since conversion can change the number of
        // units.
        if (precision >= 0 && body.size() > static_cast<size_t>(precision)) body.resize(precision);
        break;
      }
      case 'c':
      case 'C': {
        // Varargs promote a char argument to int.
        int v = va_arg(args, int);
        if (wideArg) {
          char16_t c = static_cast<char16_t>(v);
          body = ToOut(&c, 1, C());
        } else {
          char c = static_cast<char>(v);
          body = ToOut(&c, 1, C());
        }
        break;
      }
      case 'd':
      case 'i': {
        int v = va_arg(args, int);
        // Negating in unsigned arithmetic keeps INT_MIN well defined: -2147483648 has magnitude
        // 2147483648.
        unsigned long magnitude = v < 0 ? 0ul - static_cast<unsigned long>(static_cast<long>(v)) : static_cast<unsigned long>(v);
        if (v < 0) prefix = Str(1, C('-'));
        body = Digits<C>(magnitude, 10, false);
        numeric = true;
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        unsigned v = va_arg(args, unsigned);
        body = Digits<C>(v, type == 'u' ? 10 : 16, type == 'X');
        // The '#' flag adds 0x or 0X only for x or X, and only when the value is nonzero.
        if (alt && type != 'u' && v) prefix = type == 'x' ? Str{C('0'), C('x')} : Str{C('0'), C('X')};
        numeric = true;
        break;
      }
      default:
        // "%%" prints "%", and an unknown type prints its own letter.
        body = Str(1, type);  // "%%" and unknown types copy the character
        break;
    }
    if (numeric && precision >= 0) {
      // For numbers, precision is a minimum digit count: %.3d of 7 gives "007", and %.0d of 0
      // prints nothing.
      if (precision == 0 && body == Str(1, C('0'))) body.clear();
      if (body.size() < static_cast<size_t>(precision)) body.insert(0, precision - body.size(), C('0'));
    }
    size_t used = prefix.size() + body.size();
    size_t pad = width > used ? width - used : 0;
    if (left) {
      buf += prefix + body + Str(pad, C(' '));
    } else if (zero && numeric && precision < 0) {
      buf += prefix + Str(pad, C('0')) + body;
    } else {
      buf += Str(pad, C(' ')) + prefix + body;
    }
  }
  // At most kMax units are copied and then terminated; the count returned leaves out the
  // terminator.
  size_t n = std::min(buf.size(), kMax);
  std::copy(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n), out);
  out[n] = 0;
  return static_cast<int>(n);
}

}  // namespace

int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) { return Format<char>(lpOut, lpFmt, arglist); }
int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist) { return Format<char16_t>(lpOut, lpFmt, arglist); }

int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) {
  va_list args;
  // The varargs are passed on to the va_list form, which formats them.
  va_start(args, lpFmt);
  int n = wvsprintfA(lpOut, lpFmt, args);
  va_end(args);
  return n;
}

int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...) {
  va_list args;
  va_start(args, lpFmt);
  int n = wvsprintfW(lpOut, lpFmt, args);
  va_end(args);
  return n;
}
