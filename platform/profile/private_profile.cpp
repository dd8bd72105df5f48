// Get/WritePrivateProfile*, Get/WriteProfile*: Windows' rules for reading and writing INI files.
#include "ini_file.h"

#include <win/profile.h>
#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

#include <cstring>
#include <memory>

namespace winplat::profile {
namespace {

// What a read produces: one value, or a list that goes out double-zero terminated.
struct ReadResult {
  // True when items go out as a double-zero terminated list of names; false when items holds
  // exactly one value, either the one found or the default.
  bool isList = false;
  std::vector<std::u16string> items;  // the value is items[0]
};

// Either a carriage return or a line feed counts, since each would start a new line in the
// rewritten file.
bool ContainsLineBreak(const WCHAR* text) {
  for (auto c : WideView(text))
    if (c == u'\r' || c == u'\n') return true;
  return false;
}

// The file's content, or an empty one when missing (last error ERROR_FILE_NOT_FOUND).
std::shared_ptr<const IniFile> Load(const WCHAR* fileName) {
  // Stays 0 unless ResolveIniPath or LoadIniFile reports an error, and that error becomes the last
  // error for a missing or unreachable file.
  DWORD error = 0;
  auto path = ResolveIniPath(fileName, &error);
  std::shared_ptr<const IniFile> file = path ? LoadIniFile(*path, &error) : nullptr;
  // An empty IniFile rather than null, so readers can always dereference the result and simply
  // find no sections, falling back to their defaults.
  if (!file || !file->exists) {
    SetLastError(error);
    return std::make_shared<const IniFile>();
  }
  return file;
}

// The value of the key in the first section of that name, at most limit characters.
std::optional<std::u16string> FindValue(const IniFile& file, std::u16string_view section, std::u16string_view key,
                                        size_t limit = std::u16string::npos) {
  // Only the first section of the name is searched. A key that appears only in a later section of
  // the same name is not found, and within the section the first matching key line wins.
  auto ranges = file.FindSections(section);
  if (ranges.empty()) return std::nullopt;
  for (size_t i = ranges[0].header + 1; i < ranges[0].end; ++i)
    if (file.KeyIs(i, key)) return file.Value(i, limit);
  return std::nullopt;
}

// A value no longer than limit characters: a caller's buffer never takes more.
ReadResult ReadString(const WCHAR* section, const WCHAR* key, const WCHAR* def, const WCHAR* fileName, size_t limit) {
  // Holding the shared pointer keeps the parsed file alive for this call even if the cache
  // replaces it meanwhile.
  auto loaded = Load(fileName);
  const IniFile& file = *loaded;
  ReadResult result;
  // A null section lists each section name once, in file order, keeping its first spelling. For
  // example, [Foo], [FOO] and [bar] give "Foo" and "bar".
  if (!section) {
    result.isList = true;
    for (size_t i = 0; i < file.size(); ++i) {
      if (file.Line(i).kind != LineKind::Section) continue;
      std::u16string name = file.SectionName(i);
      bool seen = false;
      for (auto& item : result.items) seen = seen || EqualsNoCase(item, name);
      if (!seen) result.items.push_back(std::move(name));
    }
    return result;
  }
  // Blanks around the caller's section and key names are dropped before they are compared with the
  // file's names.
  std::u16string sectionName = TrimBlanks(WideView(section));
  // A null key lists the entry keys of the first matching section only, skipping comments and
  // blanks, with duplicates removed without regard to case.
  if (!key) {
    result.isList = true;
    auto ranges = file.FindSections(sectionName);
    if (ranges.empty()) return result;
    for (size_t i = ranges[0].header + 1; i < ranges[0].end; ++i) {
      if (file.Line(i).kind != LineKind::Entry) continue;
      std::u16string name = file.Key(i);
      bool seen = false;
      for (auto& item : result.items) seen = seen || EqualsNoCase(item, name);
      if (!seen) result.items.push_back(std::move(name));
    }
    return result;
  }
  auto value = FindValue(file, sectionName, TrimBlanks(WideView(key)), limit);
  if (value) {
    result.items.push_back(std::move(*value));
  } else {
    // The default loses its trailing blanks, as Windows does.
    std::u16string d(WideView(def));
    while (!d.empty() && (d.back() == u' ' || d.back() == u'\t')) d.pop_back();
    result.items.push_back(d);
  }
  return result;
}

// Where text may be cut without splitting a character: anywhere for UTF-16 (as Windows),
// never between the bytes of a double-byte character for the code page.
size_t SafeCut(const std::u16string&, size_t n) { return n; }
// Walks from the start so it knows where each character begins, stepping two bytes over a lead
// byte. With bytes "a", lead, trail and n = 2, i reaches 1, the next step would reach 3, so it
// returns 1. A lead byte in the last position counts as one byte.
size_t SafeCut(const std::string& text, size_t n) {
  UINT cp = ResolveCodePage(RV_CP_ACP);
  size_t i = 0;
  while (i < n) {
    size_t step = IsLeadByte(cp, static_cast<BYTE>(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (i + step > n) break;
    i += step;
  }
  return i;
}

// The second parameter only picks the overload from the buffer's character type; its value is
// never read.
std::u16string Convert(const std::u16string& text, const WCHAR*) { return text; }
std::string Convert(const std::u16string& text, const char*) { return WideToAnsi(text); }

// Windows' return values: a value is cut to nSize-1 characters; a list that does not fit is
// cut to nSize-2 and still ends with two zeros.
template <class Ch>
DWORD CopyOut(const ReadResult& result, Ch* buffer, DWORD size) {
  // With no buffer or a zero size nothing is written and 0 is returned.
  if (!buffer || size == 0) return 0;
  using Str = std::basic_string<Ch>;
  if (!result.isList) {
    Str value = Convert(result.items[0], buffer);
    // A value must be shorter than size to fit with its zero. For example, with size 5, "abcdef"
    // is cut to "abcd" and 4 is returned. A value of exactly 5 characters is also cut to 4.
    size_t n = value.size() < size ? value.size() : SafeCut(value, size - 1);
    std::memcpy(buffer, value.data(), n * sizeof(Ch));
    buffer[n] = 0;
    return static_cast<DWORD>(n);
  }
  Str all;
  for (auto& item : result.items) {
    // Stops converting once the list is already longer than the buffer, since it will be cut below
    // anyway.
    if (all.size() > size) break;  // cut below anyway
    all += Convert(item, buffer);
    all += Ch(0);
  }
  // all holds each item with its own zero, and the extra zero written after it ends the list. For
  // example, "ab" and "c" give "ab\0c\0" of size 5, which needs size 6 and returns 5. An empty
  // list writes two zeros when there is room.
  if (all.size() + 1 <= size) {
    std::memcpy(buffer, all.data(), all.size() * sizeof(Ch));
    buffer[all.size()] = 0;
    if (all.empty() && size > 1) buffer[1] = 0;
    return static_cast<DWORD>(all.size());
  }
  // A one-character buffer gets only a single zero.
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  // A list that does not fit keeps size-2 characters, or fewer when a double-byte character would
  // be split, and then two zeros. With size 10, 8 characters are copied and the zeros go at 8 and
  // 9.
  size_t n = SafeCut(all, size - 2);
  std::memcpy(buffer, all.data(), n * sizeof(Ch));
  buffer[n] = 0;
  buffer[n + 1] = 0;
  return size - 2;
}

// RtlCharToInteger's reading: blanks, a sign, then digits in base 10 or after 0x/0o/0b.
UINT ParseInt(std::u16string_view text) {
  // Unsigned arithmetic wraps, so "-5" gives 0u - 5 = 4294967291, the UINT form of -5, and too
  // many digits wrap modulo 2^32. Reading stops at the first character that is not a digit of the
  // base, so "12abc" gives 12.
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  unsigned base = 10;
  // A prefix needs a character after the '0', so "0" alone stays base 10. "0x1F" reads as base 16
  // and gives 31, while "0x" with nothing after it gives 0. The OR with 0x20 makes 'X', 'O' and
  // 'B' match too.
  if (i + 1 < text.size() && text[i] == u'0') {
    char16_t p = text[i + 1] | 0x20;
    if (p == u'x') base = 16;
    if (p == u'o') base = 8;
    if (p == u'b') base = 2;
    if (base != 10) i += 2;
  }
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    unsigned digit = c >= u'0' && c <= u'9'   ? c - u'0'
                     : c >= u'a' && c <= u'z' ? c - u'a' + 10
                     : c >= u'A' && c <= u'Z' ? c - u'A' + 10
                                              : 99;
    if (digit >= base) break;
    value = value * base + digit;
  }
  return negative ? 0u - value : value;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Inserts a line at the end of a section: after its last entry or comment, before blanks.
void InsertIntoSection(IniFile& file, const SectionRange& range, std::string line) {
  // range.end is the next section's header or the file's end. Stepping back over blanks keeps the
  // blank lines that separate sections after the new line. In a section holding only blanks, the
  // line goes right after the header.
  size_t at = range.end;
  while (at > range.header + 1 && file.Line(at - 1).kind == LineKind::Blank) --at;
  file.Insert(at, {std::move(line)});
}

void AppendSection(IniFile& file, std::u16string_view name, const std::vector<std::u16string>& entries) {
  std::u16string header = u"[";
  header += name;
  header += u']';
  // The header and its entries go into one Insert at the end of the file, with line endings
  // following the file's crlf.
  std::vector<std::string> lines{EncodeLine(header, file.crlf)};
  for (auto& e : entries) lines.push_back(EncodeLine(e, file.crlf));
  file.Insert(file.size(), std::move(lines));
}

void EraseSections(IniFile& file, std::u16string_view name) {
  auto ranges = file.FindSections(name);
  // Erasing from the last range to the first keeps the indexes of the earlier ranges valid while
  // later lines are removed.
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) file.Erase(it->header, it->end);
}

BOOL WriteString(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* fileName) {
  if (!section) {
    // All null asks to flush a cache; every write is on disk already.
    if (!key && !value) return TRUE;
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // A line break would turn the value into lines of its own: refuse it.
  if (ContainsLineBreak(section) || ContainsLineBreak(key) || ContainsLineBreak(value))
    return Fail(ERROR_INVALID_PARAMETER);
  std::u16string sectionName = TrimBlanks(WideView(section));
  std::u16string keyName = TrimBlanks(WideView(key));
  std::u16string text(WideView(value));
  DWORD error = 0;
  bool ok = EditIniFile(fileName, [&](IniFile& file) {
    // A null key deletes every section of that name, not just the first, and reports a change only
    // if lines went away.
    if (!key) {
      size_t before = file.size();
      EraseSections(file, sectionName);
      return file.size() != before;
    }
    auto ranges = file.FindSections(sectionName);
    if (!value) {
      bool changed = false;
      // A null value deletes the key from every section of that name, duplicates included. Walking
      // sections and lines backwards keeps the indexes still to be visited valid after each erase.
      for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        for (size_t i = it->end; i-- > it->header + 1;) {
          if (file.KeyIs(i, keyName)) {
            file.Erase(i, i + 1);
            changed = true;
          }
        }
      }
      return changed;
    }
    // With no such section, a new one holding just this entry is appended at the end of the file.
    if (ranges.empty()) {
      AppendSection(file, sectionName, {keyName + u"=" + text});
      return true;
    }
    for (size_t i = ranges[0].header + 1; i < ranges[0].end; ++i) {
      if (file.KeyIs(i, keyName)) {
        // Replaced in place; the key keeps the spelling the file has. A line that stays as it
        // was leaves the file unwritten.
        std::string raw = EncodeLine(file.Key(i) + u"=" + text, file.crlf);
        if (raw == file.Raw(i)) return false;
        file.Replace(i, std::move(raw));
        return true;
      }
    }
    // A key not yet in the first section is added after that section's last non-blank line.
    InsertIntoSection(file, ranges[0], EncodeLine(keyName + u"=" + text, file.crlf));
    return true;
  }, &error);
  return ok ? TRUE : Fail(error);
}

BOOL WriteSection(const WCHAR* section, const WCHAR* data, const WCHAR* fileName) {
  if (!section) return Fail(ERROR_INVALID_PARAMETER);
  std::vector<std::u16string> entries;
  // data is a double-zero terminated list, and a null data gives no entries. Lines containing
  // breaks are refused here, before the file is touched.
  for (const WCHAR* p = data; p && *p; p += WideLength(p) + 1) entries.emplace_back(WideView(p));
  for (auto& e : entries)
    if (e.find_first_of(u"\r\n") != std::u16string::npos) return Fail(ERROR_INVALID_PARAMETER);
  std::u16string sectionName = TrimBlanks(WideView(section));
  DWORD error = 0;
  bool ok = EditIniFile(fileName, [&](IniFile& file) {
    auto ranges = file.FindSections(sectionName);
    // A null data deletes every section of the name; the file counts as changed only if one
    // existed.
    if (!data) {
      EraseSections(file, sectionName);
      return !ranges.empty();
    }
    if (ranges.empty()) {
      AppendSection(file, sectionName, entries);
      return true;
    }
    // The new entries take the place of everything the first section held.
    auto& r = ranges[0];
    // The first section's trailing blanks are kept, and only lines header+1 to keep are replaced.
    // Later sections of the same name are left alone.
    size_t keep = r.end;
    while (keep > r.header + 1 && file.Line(keep - 1).kind == LineKind::Blank) --keep;
    std::vector<std::string> lines;
    for (auto& e : entries) lines.push_back(EncodeLine(e, file.crlf));
    // New lines equal byte for byte to the old ones leave the file unwritten.
    bool same = keep - (r.header + 1) == lines.size();
    for (size_t i = 0; same && i < lines.size(); ++i) same = file.Raw(r.header + 1 + i) == lines[i];
    if (same) return false;
    file.Erase(r.header + 1, keep);
    file.Insert(r.header + 1, std::move(lines));
    return true;
  }, &error);
  return ok ? TRUE : Fail(error);
}

ReadResult ReadSection(const WCHAR* section, const WCHAR* fileName) {
  ReadResult result;
  result.isList = true;
  // A null section gives an empty list, which CopyOut writes as two zeros.
  if (!section) return result;
  auto loaded = Load(fileName);
  const IniFile& file = *loaded;
  auto ranges = file.FindSections(TrimBlanks(WideView(section)));
  if (ranges.empty()) return result;
  for (size_t i = ranges[0].header + 1; i < ranges[0].end; ++i) {
    const IniLine& line = file.Line(i);
    // Unlike the key list, duplicates are kept and each entry goes out as its own line.
    if (line.kind != LineKind::Entry) continue;
    // The raw value, quotes and all, as Windows gives it.
    std::u16string entry = file.Key(i);
    // An entry without '=' goes out as its key alone.
    if (line.hasEquals) {
      entry += u'=';
      entry += AnsiToWide(file.RawValue(i));
    }
    result.items.push_back(std::move(entry));
  }
  return result;
}

UINT ReadInt(const WCHAR* section, const WCHAR* key, INT def, const WCHAR* fileName) {
  // A null section or key returns the default without reading the file. A value found without
  // digits, such as "abc", gives 0, not the default.
  if (!section || !key) return static_cast<UINT>(def);
  auto loaded = Load(fileName);
  auto value = FindValue(*loaded, TrimBlanks(WideView(section)), TrimBlanks(WideView(key)));
  return value ? ParseInt(*value) : static_cast<UINT>(def);
}

// "A" arguments: null stays null.
struct Arg {
  // get returns null exactly when the argument was null, so calls in which null lists names or
  // deletes keep that meaning through the "A" entry points.
  explicit Arg(LPCSTR text) : present(text != nullptr), wide(AnsiToWide(text)) {}
  const WCHAR* get() const { return present ? wide.c_str() : nullptr; }
  bool present;
  std::u16string wide;
};

// A double-zero terminated list of "A" strings.
std::u16string ListArg(LPCSTR list) {
  std::u16string out;
  // Each string is converted on its own. A null list yields a single zero, which is why the caller
  // passes null separately.
  for (const char* p = list; p && *p; p += std::strlen(p) + 1) {
    out += AnsiToWide(p);
    out += u'\0';
  }
  out += u'\0';
  return out;
}

}  // namespace
}  // namespace winplat::profile

using namespace winplat::profile;

WINBASEAPI DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                                 LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
  // nSize doubles as the read limit, so the value built is never longer than the buffer. In the
  // "A" calls the limit counts UTF-16 units, and CopyOut cuts the converted bytes again.
  return CopyOut(ReadString(lpAppName, lpKeyName, lpDefault, lpFileName, nSize), lpReturnedString, nSize);
}

WINBASEAPI DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                                 LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  Arg app(lpAppName), key(lpKeyName), def(lpDefault), file(lpFileName);
  return CopyOut(ReadString(app.get(), key.get(), def.get(), file.get(), nSize), lpReturnedString, nSize);
}

WINBASEAPI UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault,
                                             LPCWSTR lpFileName) {
  return ReadInt(lpAppName, lpKeyName, nDefault, lpFileName);
}

WINBASEAPI UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  Arg app(lpAppName), key(lpKeyName), file(lpFileName);
  return ReadInt(app.get(), key.get(), nDefault, file.get());
}

WINBASEAPI DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize,
                                                  LPCWSTR lpFileName) {
  return CopyOut(ReadSection(lpAppName, lpFileName), lpReturnedString, nSize);
}

WINBASEAPI DWORD WINAPI GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize,
                                                  LPCSTR lpFileName) {
  Arg app(lpAppName), file(lpFileName);
  return CopyOut(ReadSection(app.get(), file.get()), lpReturnedString, nSize);
}

WINBASEAPI BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                                  LPCWSTR lpFileName) {
  return WriteString(lpAppName, lpKeyName, lpString, lpFileName);
}

WINBASEAPI BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                                  LPCSTR lpFileName) {
  Arg app(lpAppName), key(lpKeyName), value(lpString), file(lpFileName);
  return WriteString(app.get(), key.get(), value.get(), file.get());
}

WINBASEAPI BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName) {
  return WriteSection(lpAppName, lpString, lpFileName);
}

WINBASEAPI BOOL WINAPI WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
  Arg app(lpAppName), file(lpFileName);
  std::u16string list = ListArg(lpString);
  // A null list is passed on as null so that the section is deleted rather than emptied.
  return WriteSection(app.get(), lpString ? list.c_str() : nullptr, file.get());
}

WINBASEAPI UINT WINAPI GetProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault) {
  // The non-private calls are the private ones applied to win.ini.
  return GetPrivateProfileIntW(lpAppName, lpKeyName, nDefault, u"win.ini");
}

WINBASEAPI UINT WINAPI GetProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault) {
  return GetPrivateProfileIntA(lpAppName, lpKeyName, nDefault, "win.ini");
}

WINBASEAPI DWORD WINAPI GetProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                          LPWSTR lpReturnedString, DWORD nSize) {
  return GetPrivateProfileStringW(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, u"win.ini");
}

WINBASEAPI DWORD WINAPI GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                          LPSTR lpReturnedString, DWORD nSize) {
  return GetPrivateProfileStringA(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, "win.ini");
}

WINBASEAPI BOOL WINAPI WriteProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString) {
  return WritePrivateProfileStringW(lpAppName, lpKeyName, lpString, u"win.ini");
}

WINBASEAPI BOOL WINAPI WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString) {
  return WritePrivateProfileStringA(lpAppName, lpKeyName, lpString, "win.ini");
}
