// Calling window procedures: text-carrying messages are converted between the ANSI and the
// Unicode form when the sender and the procedure use different character sets.
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>
#include <winplat/user/user_window.h>

#include <algorithm>
#include <cstring>

using namespace winplat;
using namespace winplat::user;

namespace {

// Classifies how a message carries text, which decides the conversion applied. In is a string
// passed in lParam and Out a caller buffer to fill. Length is a character count. ItemOut and
// ItemLength are the list and combo variants indexed by wParam. Create is a CREATESTRUCT and Char
// a single character in wParam.
enum class TextKind { None, In, Out, Length, ItemOut, ItemLength, Create, Char };

// Item strings of list and combo boxes are strings only when the control keeps strings.
bool KeepsStrings(HWND hwnd, bool combo) {
  // A handle with no window object counts as keeping strings, so item messages are still
  // converted.
  auto w = FindWindowObject(hwnd);
  if (!w) return true;
  DWORD owner = combo ? (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE) : (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
  DWORD has = combo ? CBS_HASSTRINGS : LBS_HASSTRINGS;
  // Without an owner-draw style, items are strings; with one, only when the has-strings style is
  // also set. For example, LBS_OWNERDRAWFIXED alone gives false, so lParam passes through as item
  // data.
  return !(w->style & owner) || (w->style & has);
}

// List and combo item messages fall back to None when the control does not keep strings, so their
// lParam reaches the procedure unchanged.
TextKind KindOf(HWND hwnd, UINT msg) {
  switch (msg) {
    case WM_SETTEXT:
    case EM_REPLACESEL:
      return TextKind::In;
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING:
      return KeepsStrings(hwnd, true) ? TextKind::In : TextKind::None;
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING:
      return KeepsStrings(hwnd, false) ? TextKind::In : TextKind::None;
    case WM_GETTEXT:
      return TextKind::Out;
    case WM_GETTEXTLENGTH:
      return TextKind::Length;
    case CB_GETLBTEXT:
      return KeepsStrings(hwnd, true) ? TextKind::ItemOut : TextKind::None;
    case LB_GETTEXT:
      return KeepsStrings(hwnd, false) ? TextKind::ItemOut : TextKind::None;
    case CB_GETLBTEXTLEN:
      return KeepsStrings(hwnd, true) ? TextKind::ItemLength : TextKind::None;
    case LB_GETTEXTLEN:
      return KeepsStrings(hwnd, false) ? TextKind::ItemLength : TextKind::None;
    case WM_NCCREATE:
    case WM_CREATE:
      return TextKind::Create;
    case WM_CHAR:
      return TextKind::Char;
    default:
      return TextKind::None;
  }
}

// Anything other than CB_GETLBTEXTLEN maps to the list box message, so only the combo length
// message yields the combo text message.
UINT ItemTextMessage(UINT lenMsg) { return lenMsg == CB_GETLBTEXTLEN ? CB_GETLBTEXT : LB_GETTEXT; }
UINT ItemLengthMessage(UINT textMsg) { return textMsg == CB_GETLBTEXT ? CB_GETLBTEXTLEN : LB_GETTEXTLEN; }

// The ANSI sender calls a Unicode procedure.
LRESULT AnsiToUnicodeCall(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, TextKind kind) {
  switch (kind) {
    case TextKind::In: {
      // A null string is forwarded as is rather than converted.
      if (!lParam) return proc(hwnd, msg, wParam, lParam);
      // The converted string stays alive until proc returns, so the pointer handed to the
      // procedure stays valid for the whole call.
      std::u16string w = AnsiToWide(reinterpret_cast<const char*>(lParam));
      return proc(hwnd, msg, wParam, reinterpret_cast<LPARAM>(w.c_str()));
    }
    case TextKind::Out: {
      // With no buffer or zero capacity the procedure is still called, with both parameters
      // cleared.
      if (!lParam || wParam == 0) return proc(hwnd, msg, 0, 0);
      LRESULT len = proc(hwnd, WM_GETTEXTLENGTH, 0, 0);
      // The Unicode length sizes a wide buffer one larger for the terminator; a negative length is
      // treated as zero.
      std::u16string w(static_cast<size_t>(std::max<LRESULT>(len, 0)) + 1, u'\0');
      LRESULT got = proc(hwnd, msg, w.size(), reinterpret_cast<LPARAM>(w.data()));
      // Clamping keeps the string within the buffer even if the procedure returns a negative count
      // or one larger than the buffer.
      w.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, static_cast<LRESULT>(w.size()))));
      std::string a = WideToAnsi(w);
      // wParam counts bytes including the terminator, so at most wParam - 1 text bytes fit; for
      // example, wParam 5 and a 7-byte string give n = 4.
      size_t n = std::min(a.size(), static_cast<size_t>(wParam - 1));
      // Never split a double-byte character at the end of the buffer.
      if (n < a.size()) {
        // Steps over whole characters from the start; overshooting n means the byte at n - 1 is a
        // lead byte. For example, n 4 over bytes A, lead, trail, lead, trail steps i through 0, 1,
        // 3 and 5, so n becomes 3.
        size_t i = 0;
        while (i < n) i += IsLeadByte(RV_CP_ACP, static_cast<BYTE>(a[i])) ? 2 : 1;
        if (i > n) n -= 1;
      }
      char* out = reinterpret_cast<char*>(lParam);
      std::memcpy(out, a.data(), n);
      out[n] = 0;
      // The result is the number of bytes copied, not counting the terminator.
      return static_cast<LRESULT>(n);
    }
    case TextKind::Length: {
      // The ANSI byte count can differ from the Unicode count, so the text is fetched and
      // converted to measure it; zero or negative lengths are returned unchanged.
      LRESULT len = proc(hwnd, WM_GETTEXTLENGTH, 0, 0);
      if (len <= 0) return len;
      std::u16string w(static_cast<size_t>(len) + 1, u'\0');
      LRESULT got = proc(hwnd, WM_GETTEXT, w.size(), reinterpret_cast<LPARAM>(w.data()));
      w.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, len)));
      return static_cast<LRESULT>(WideToAnsi(w).size());
    }
    case TextKind::ItemOut:
    case TextKind::ItemLength: {
      // For a length request the text message is derived from the length message, so both kinds
      // fetch the item text through the same path.
      UINT textMsg = kind == TextKind::ItemOut ? msg : ItemTextMessage(msg);
      LRESULT len = proc(hwnd, ItemLengthMessage(textMsg), wParam, 0);
      // Negative answers from the control are returned unchanged, before any buffer is built.
      if (len < 0) return len;
      std::u16string w(static_cast<size_t>(len) + 1, u'\0');
      LRESULT got = proc(hwnd, textMsg, wParam, reinterpret_cast<LPARAM>(w.data()));
      if (got < 0) return got;
      w.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, len)));
      std::string a = WideToAnsi(w);
      // The length answer is the converted byte count, so it matches the text the ANSI caller
      // would receive.
      if (kind == TextKind::ItemLength) return static_cast<LRESULT>(a.size());
      if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), a.c_str(), a.size() + 1);
      return static_cast<LRESULT>(a.size());
    }
    case TextKind::Create: {
      auto* a = reinterpret_cast<CREATESTRUCTA*>(lParam);
      if (!a) return proc(hwnd, msg, wParam, lParam);
      CREATESTRUCTW w;
      // All fields are copied, then only the string pointers that hold real strings are replaced.
      std::memcpy(&w, a, sizeof w);
      // Integer resource values in the name or class are left as they are rather than converted.
      std::u16string name = a->lpszName && !IS_INTRESOURCE(a->lpszName) ? AnsiToWide(a->lpszName) : std::u16string();
      std::u16string cls = a->lpszClass && !IS_INTRESOURCE(a->lpszClass) ? AnsiToWide(a->lpszClass) : std::u16string();
      if (a->lpszName && !IS_INTRESOURCE(a->lpszName)) w.lpszName = name.c_str();
      if (a->lpszClass && !IS_INTRESOURCE(a->lpszClass)) w.lpszClass = cls.c_str();
      // name and cls outlive the call, so the replaced pointers stay valid while proc runs.
      return proc(hwnd, msg, wParam, reinterpret_cast<LPARAM>(&w));
    }
    case TextKind::Char: {
      // Only the low byte of wParam is taken as the ANSI character.
      char c = static_cast<char>(wParam & 0xFF);
      // A failed decode delivers '?' instead; an empty decode result leaves the original wParam.
      std::u16string w = DecodeBytes(RV_CP_ACP, std::string_view(&c, 1), false).value_or(u"?");
      return proc(hwnd, msg, w.empty() ? wParam : w[0], lParam);
    }
    case TextKind::None:
      break;
  }
  return proc(hwnd, msg, wParam, lParam);
}

// The Unicode sender calls an ANSI procedure.
LRESULT UnicodeToAnsiCall(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, TextKind kind) {
  switch (kind) {
    case TextKind::In: {
      if (!lParam) return proc(hwnd, msg, wParam, lParam);
      // The converted string lives in a until proc returns.
      std::string a = WideToAnsi(WideView(reinterpret_cast<LPCWSTR>(lParam)));
      return proc(hwnd, msg, wParam, reinterpret_cast<LPARAM>(a.c_str()));
    }
    case TextKind::Out: {
      if (!lParam || wParam == 0) return proc(hwnd, msg, 0, 0);
      LRESULT len = proc(hwnd, WM_GETTEXTLENGTH, 0, 0);
      std::string a(static_cast<size_t>(std::max<LRESULT>(len, 0)) + 2, '\0');
      LRESULT got = proc(hwnd, msg, a.size(), reinterpret_cast<LPARAM>(a.data()));
      a.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, static_cast<LRESULT>(a.size()))));
      std::u16string w = AnsiToWide(a);
      int copied = 0;
      // wParam is the destination capacity in wide characters, capped to fit an int. The count
      // CopyOut reports as written becomes the result.
      CopyOut(w, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)), &copied);
      return copied;
    }
    case TextKind::Length: {
      LRESULT len = proc(hwnd, WM_GETTEXTLENGTH, 0, 0);
      if (len <= 0) return len;
      std::string a(static_cast<size_t>(len) + 1, '\0');
      LRESULT got = proc(hwnd, WM_GETTEXT, a.size(), reinterpret_cast<LPARAM>(a.data()));
      a.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, len)));
      // The result counts Unicode characters, so a 4-byte ANSI text holding two double-byte
      // characters gives 2.
      return static_cast<LRESULT>(AnsiToWide(a).size());
    }
    case TextKind::ItemOut:
    case TextKind::ItemLength: {
      UINT textMsg = kind == TextKind::ItemOut ? msg : ItemTextMessage(msg);
      LRESULT len = proc(hwnd, ItemLengthMessage(textMsg), wParam, 0);
      if (len < 0) return len;
      std::string a(static_cast<size_t>(len) + 1, '\0');
      LRESULT got = proc(hwnd, textMsg, wParam, reinterpret_cast<LPARAM>(a.data()));
      if (got < 0) return got;
      a.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, len)));
      std::u16string w = AnsiToWide(a);
      // The length answer is the converted character count, matching the text a Unicode caller
      // would receive.
      if (kind == TextKind::ItemLength) return static_cast<LRESULT>(w.size());
      if (lParam) std::memcpy(reinterpret_cast<WCHAR*>(lParam), w.c_str(), (w.size() + 1) * sizeof(WCHAR));
      return static_cast<LRESULT>(w.size());
    }
    case TextKind::Create: {
      auto* w = reinterpret_cast<CREATESTRUCTW*>(lParam);
      if (!w) return proc(hwnd, msg, wParam, lParam);
      CREATESTRUCTA a;
      std::memcpy(&a, w, sizeof a);
      std::string name = w->lpszName && !IS_INTRESOURCE(w->lpszName) ? WideToAnsi(WideView(w->lpszName)) : std::string();
      std::string cls = w->lpszClass && !IS_INTRESOURCE(w->lpszClass) ? WideToAnsi(WideView(w->lpszClass)) : std::string();
      if (w->lpszName && !IS_INTRESOURCE(w->lpszName)) a.lpszName = name.c_str();
      if (w->lpszClass && !IS_INTRESOURCE(w->lpszClass)) a.lpszClass = cls.c_str();
      return proc(hwnd, msg, wParam, reinterpret_cast<LPARAM>(&a));
    }
    case TextKind::Char: {
      char16_t c = static_cast<char16_t>(wParam);
      std::string a = WideToAnsi(std::u16string_view(&c, 1));
      LRESULT r = 0;
      // A character that converts to several bytes arrives as one message per byte, in order. The
      // last call's result is returned, or 0 if the conversion is empty.
      for (char b : a) r = proc(hwnd, msg, static_cast<BYTE>(b), lParam);
      return r;
    }
    case TextKind::None:
      break;
  }
  // Messages with no text kind reach the procedure unchanged.
  return proc(hwnd, msg, wParam, lParam);
}

}  // namespace

namespace winplat::user {

LRESULT CallProc(WNDPROC proc, bool procUnicode, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool msgUnicode) {
  // A null procedure yields 0 without any call.
  if (!proc) return 0;
  // Conversion happens only when the sender and the procedure disagree on character set.
  if (procUnicode == msgUnicode) return proc(hwnd, msg, wParam, lParam);
  TextKind kind = KindOf(hwnd, msg);
  return msgUnicode ? UnicodeToAnsiCall(proc, hwnd, msg, wParam, lParam, kind)
                    : AnsiToUnicodeCall(proc, hwnd, msg, wParam, lParam, kind);
}

}  // namespace winplat::user

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  // The sender here is Unicode; ProcIsUnicode decides the procedure side.
  return CallProc(proc, ProcIsUnicode(proc), hwnd, msg, wParam, lParam, true);
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  // The sender here is ANSI; ProcIsUnicode decides the procedure side.
  return CallProc(proc, ProcIsUnicode(proc), hwnd, msg, wParam, lParam, false);
}
