// DrawText and the line breaking the controls share: mnemonic prefixes, tabs, word breaks
// at spaces and between East Asian characters, alignment, clipping and end ellipses.
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>
#include <winplat/user/user_window.h>

#include <algorithm>

using namespace winplat;
using namespace winplat::user;

namespace {

LONG Width(HDC hdc, std::u16string_view s) {
  SIZE sz{0, 0};
  // An empty view skips the call and measures zero.
  if (!s.empty()) GetTextExtentPoint32W(hdc, reinterpret_cast<LPCWSTR>(s.data()), static_cast<int>(s.size()), &sz);
  return sz.cx;
}

// Ideographs, kana, hangul and full-width forms: a line may break before or after any of
// them, as between words.
bool IsWide(char16_t c) {
  // These are ranges of single UTF-16 code units; surrogates lie outside them, so characters
  // beyond the basic plane never count as wide.
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}
// Closing punctuation stays with what it closes; opening punctuation with what it opens.
bool NoBreakBefore(char16_t c) {
  static constexpr std::u16string_view kClosing = u"，。、；：？！）」』》〉】〕｝］…—‥・ー’”%,.;:?!)]}";
  return kClosing.find(c) != std::u16string_view::npos;
}
bool NoBreakAfter(char16_t c) {
  static constexpr std::u16string_view kOpening = u"（「『《〈【〔｛［‘“([{";
  return kOpening.find(c) != std::u16string_view::npos;
}

std::u16string ExpandTabs(std::u16string_view text, HDC hdc, int tabChars) {
  std::u16string out;
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  // The stop spacing is the average character width times the tab length, which defaults to 8;
  // e.g. an average width of 7 puts stops every 56 pixels.
  LONG tab = std::max<LONG>(1, tm.tmAveCharWidth * (tabChars > 0 ? tabChars : 8));
  for (char16_t c : text) {
    if (c != u'\t') {
      out.push_back(c);
      continue;
    }
    // Spaces up to the next stop, measured in the current font.
    LONG now = Width(hdc, out.substr(out.rfind(u'\n') == std::u16string::npos ? 0 : out.rfind(u'\n') + 1));
    LONG space = std::max<LONG>(1, Width(hdc, u" "));
    // The next stop lies strictly after the current position: text already at 56 with stops of 56
    // moves to 112.
    LONG target = (now / tab + 1) * tab;
    // At least one space is always written, then more until the position reaches the stop; e.g.
    // now 20, space 4, target 56 gives 9 spaces.
    do out.push_back(u' ');
    while ((now += space) < target);
  }
  return out;
}

}  // namespace

namespace winplat::user {

// An ampersand is dropped and the character after it is kept literally, so "&&" gives "&"; a
// trailing lone ampersand is dropped.
std::u16string StripPrefix(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    else if (text[i] == u'&') continue;
    out.push_back(text[i]);
  }
  return out;
}

std::vector<std::u16string> BreakLines(HDC hdc, std::u16string_view text, LONG width, UINT format) {
  std::vector<std::u16string> lines;
  // Single-line mode removes CR and LF without breaking, and always returns exactly one line, even
  // for empty text.
  if (format & DT_SINGLELINE) {
    std::u16string one;
    for (char16_t c : text)
      if (c != u'\r' && c != u'\n') one.push_back(c);
    lines.push_back(std::move(one));
    return lines;
  }
  size_t p = 0;
  // The loop runs while p <= size so that text ending in a newline yields a final empty line; e.g.
  // "a\n" gives "a" and "". The check at the loop's end is what stops it.
  while (p <= text.size()) {
    size_t end = text.find(u'\n', p);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view para = text.substr(p, end - p);
    // With CRLF endings the CR is dropped along with the LF.
    if (!para.empty() && para.back() == u'\r') para.remove_suffix(1);
    if (!(format & DT_WORDBREAK) || para.empty()) {
      lines.emplace_back(para);
    } else {
      // Greedy: the longest run up to a break opportunity that fits; a word wider than the
      // line stands alone on its line.
      auto trimmed = [](std::u16string_view v) {
        while (!v.empty() && v.back() == u' ') v.remove_suffix(1);
        return v;
      };
      size_t start = 0;
      while (start < para.size()) {
        // fit is the last break known to fit, and fitNext is where the following line starts, past
        // any run of spaces.
        size_t fit = std::u16string_view::npos, fitNext = para.size();
        for (size_t i = start + 1; i <= para.size(); ++i) {
          // A break opportunity at i ends the line before para[i].
          size_t next = i;
          // The end of the paragraph always counts as a break opportunity.
          bool opportunity = i == para.size();
          // A run of spaces is a single opportunity; next skips to the first non-space, so those
          // spaces start no line.
          if (!opportunity && para[i] == u' ') {
            opportunity = true;
            while (next < para.size() && para[next] == u' ') ++next;
          } else if (!opportunity) {
            // Between two non-space characters a break is allowed only when either side is wide,
            // and never before closing or after opening punctuation.
            opportunity = para[i - 1] != u' ' && (IsWide(para[i - 1]) || IsWide(para[i])) && !NoBreakBefore(para[i]) &&
                          !NoBreakAfter(para[i - 1]);
          }
          if (!opportunity) continue;
          // The first opportunity is accepted even when too wide, so every line holds at least one
          // word and start always advances. E.g. "ab cd" where only "ab" fits gives "ab", then
          // "cd".
          if (fit != std::u16string_view::npos && Width(hdc, trimmed(para.substr(start, i - start))) > width) break;
          fit = i;
          fitNext = next;
          // Jumps to the end of the space run; the loop's ++i then lands on next.
          if (next > i) i = next - 1;
        }
        // Trailing spaces are trimmed here, just as they were when the line was measured above.
        lines.emplace_back(trimmed(para.substr(start, fit - start)));
        start = fitNext;
      }
    }
    if (end == text.size()) break;
    p = end + 1;
  }
  return lines;
}

void DrawTextIn(HDC hdc, std::u16string_view raw, RECT rect, UINT format, COLORREF color) {
  // Unlike DrawTextCore, this does no tab expansion and applies no margins or ellipsis; alignment
  // reads only the low two bits of format.
  std::u16string text = (format & DT_NOPREFIX) ? std::u16string(raw) : StripPrefix(raw);
  SetTextColor(hdc, color);
  int oldMode = SetBkMode(hdc, TRANSPARENT);
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  LONG lineHeight = std::max<LONG>(tm.tmHeight, 1);
  LONG width = rect.right - rect.left;
  std::vector<std::u16string> lines = BreakLines(hdc, text, width, format);
  LONG y = rect.top;
  // Centres the whole block of lines; it starts above rect.top when the text is taller than the
  // rectangle.
  if (format & RV_DT_VCENTER) y = rect.top + (rect.bottom - rect.top - lineHeight * static_cast<LONG>(lines.size())) / 2;
  for (const auto& l : lines) {
    LONG w = Width(hdc, l);
    LONG x = rect.left;
    if ((format & 3) == RV_DT_CENTER) x = rect.left + (width - w) / 2;
    else if ((format & 3) == RV_DT_RIGHT) x = rect.right - w;
    // Drawing is clipped to rect; empty lines only advance y.
    if (!l.empty()) ExtTextOutW(hdc, x, y, ETO_CLIPPED, &rect, reinterpret_cast<LPCWSTR>(l.data()), static_cast<UINT>(l.size()), nullptr);
    y += lineHeight;
  }
  // Only the background mode is restored; the text colour stays as set.
  SetBkMode(hdc, oldMode);
}

}  // namespace winplat::user

namespace {

int DrawTextCore(HDC hdc, std::u16string_view raw, LPRECT rect, UINT format, const DRAWTEXTPARAMS* params) {
  if (!hdc || !rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string text = (format & DT_NOPREFIX) ? std::u16string(raw) : StripPrefix(raw);
  // The tab length comes from iTabLength when params are given, else from bits 8 to 15 of format
  // with DT_TABSTOP, else 8; ExpandTabs treats zero or less as 8.
  if (format & DT_EXPANDTABS) text = ExpandTabs(text, hdc, params ? params->iTabLength : ((format & DT_TABSTOP) ? (format >> 8) & 0xFF : 8));
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  // External leading is added only with DT_EXTERNALLEADING, and the line height is at least one
  // pixel.
  LONG lineHeight = std::max<LONG>(1, tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0));
  RECT r = *rect;
  // Margins narrow only the horizontal extent, for both breaking and drawing.
  if (params) {
    r.left += params->iLeftMargin;
    r.right -= params->iRightMargin;
  }
  LONG width = r.right - r.left;
  std::vector<std::u16string> lines = BreakLines(hdc, text, width, format);
  // All three ellipsis flags take this path, for single-line text only. Characters are dropped
  // from the end until the text plus "..." fits, and the dots are added even when nothing is left.
  if ((format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) && (format & DT_SINGLELINE) &&
      Width(hdc, lines[0]) > width) {
    std::u16string& l = lines[0];
    while (!l.empty() && Width(hdc, l + u"...") > width) l.pop_back();
    l += u"...";
  }
  LONG textHeight = lineHeight * static_cast<LONG>(lines.size());
  // With DT_CALCRECT nothing is drawn: right and bottom come from the widest line and the total
  // height, while left and top stay.
  if (format & DT_CALCRECT) {
    LONG widest = 0;
    for (const auto& l : lines) widest = std::max(widest, Width(hdc, l));
    // r.left already includes the left margin, and the right margin is added back, so the
    // rectangle spans both margins plus the text.
    rect->right = r.left + widest + (params ? params->iRightMargin : 0);
    rect->bottom = rect->top + textHeight;
    return static_cast<int>(textHeight);
  }
  LONG y = r.top;
  // Vertical placement applies only to single-line text; multi-line text always starts at the top.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = r.top + (r.bottom - r.top - lineHeight) / 2;
    else if (format & DT_BOTTOM) y = r.bottom - lineHeight;
  }
  LONG top = y;
  for (const auto& l : lines) {
    LONG w = Width(hdc, l);
    LONG x = r.left;
    if (format & DT_CENTER) x = r.left + (width - w) / 2;
    else if (format & DT_RIGHT) x = r.right - w;
    if (!l.empty())
      ExtTextOutW(hdc, x, y, (format & DT_NOCLIP) ? 0 : ETO_CLIPPED, &r, reinterpret_cast<LPCWSTR>(l.data()),
                  static_cast<UINT>(l.size()), nullptr);
    y += lineHeight;
  }
  // Returns the distance from the rectangle's top to the text's bottom; e.g. top 0, bottom 100,
  // line height 16 centres at y 42 and returns 58.
  if (format & (DT_VCENTER | DT_BOTTOM)) return static_cast<int>(top - rect->top + textHeight);
  return static_cast<int>(textHeight);
}

std::u16string_view Counted(LPCWSTR text, int count) {
  if (!text) return {};
  auto* p = reinterpret_cast<const char16_t*>(text);
  // A negative count means the text is NUL-terminated; a null pointer gives empty text.
  return count < 0 ? std::u16string_view(p) : std::u16string_view(p, static_cast<size_t>(count));
}

std::u16string CountedA(LPCSTR text, int count) {
  if (!text) return {};
  // The text is converted after counting, so count is in the caller's bytes.
  return AnsiToWide(count < 0 ? std::string_view(text) : std::string_view(text, static_cast<size_t>(count)));
}

}  // namespace

int WINAPI DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  return DrawTextCore(hdc, Counted(text, count), rect, format, nullptr);
}

int WINAPI DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
  std::u16string w = CountedA(text, count);
  return DrawTextCore(hdc, w, rect, format, nullptr);
}

int WINAPI DrawTextExW(HDC hdc, LPWSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params) {
  if (params && params->cbSize != sizeof(DRAWTEXTPARAMS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto view = Counted(text, count);
  int r = DrawTextCore(hdc, view, rect, format, params);
  // Whenever the draw returns nonzero, this reports the whole input length in code units.
  if (params && r) params->uiLengthDrawn = static_cast<UINT>(view.size());
  return r;
}

int WINAPI DrawTextExA(HDC hdc, LPSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params) {
  if (params && params->cbSize != sizeof(DRAWTEXTPARAMS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string w = CountedA(text, count);
  int r = DrawTextCore(hdc, w, rect, format, params);
  // Reported in the caller's bytes, not in converted code units; a null text with a negative count
  // reports zero.
  if (params && r) params->uiLengthDrawn = static_cast<UINT>(count < 0 && text ? std::string_view(text).size() : std::max(count, 0));
  return r;
}
