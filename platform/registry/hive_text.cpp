/*
 * Keeps a registry hive as a tree of Key objects and converts that tree to and from REGEDIT4 text.
 * Each key owns its subkeys, stored by upper-cased name, and holds a list of typed values.
 * ParseHive reads lines and joins continued ones. It builds every key under the given root name
 * through AddChild and SetValue, and counts the lines it cannot use. FormatHive walks the tree
 * through AppendKey and AppendValue, choosing quoted text, dword or hex so that ParseHive rebuilds
 * the same bytes. A file whose second line is the whole-file note must end with the end mark.
 */
#include "hive.h"

#include <winplat/text/text.h>

#include <algorithm>
#include <cstdio>

namespace winplat::registry {

// Lookup is by the upper-cased name, so "Run" and "RUN" find the same child; nullptr when absent.
Key* Key::Child(std::u16string_view name) const {
  auto it = subkeys.find(Upcase(name));
  return it == subkeys.end() ? nullptr : it->second.get();
}

Key* Key::AddChild(std::u16string_view name) {
  // operator[] makes an empty slot on a miss; the first spelling given is kept as the child's
  // name, and a later call with other case returns that key unchanged.
  auto& slot = subkeys[Upcase(name)];
  if (!slot) {
    slot = std::make_unique<Key>();
    slot->name = std::u16string(name);
  }
  return slot.get();
}

// The removed key's whole subtree goes with it, since the slot owns it.
bool Key::RemoveChild(std::u16string_view name) { return subkeys.erase(Upcase(name)) > 0; }

Value* Key::FindValue(std::u16string_view name) {
  // The returned pointer points into values and lasts until values next changes size.
  for (auto& v : values)
    if (EqualsNoCase(v.name, name)) return &v;
  return nullptr;
}

void Key::SetValue(std::u16string_view name, DWORD type, std::vector<BYTE> data) {
  // An existing value keeps its stored spelling and only type and data change, so names stay
  // unique without regard to case.
  Value* v = FindValue(name);
  if (!v) {
    values.push_back({std::u16string(name), type, {}});
    v = &values.back();
  }
  v->type = type;
  v->data = std::move(data);
}

bool Key::RemoveValue(std::u16string_view name) {
  // Erases at most one entry, since SetValue never lets two names differ only by case.
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (EqualsNoCase(it->name, name)) {
      values.erase(it);
      return true;
    }
  }
  return false;
}

bool IsValidKeyName(std::u16string_view name) {
  // A name has 1 to 255 UTF-16 units, none below 0x20, no backslash, and surrogates only as
  // high-then-low pairs.
  if (name.empty() || name.size() > 255) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    if (c < 0x20 || c == u'\\') return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

std::vector<std::u16string> SplitKeyPath(std::u16string_view path) {
  std::vector<std::u16string> names;
  size_t start = 0;
  // Empty pieces are dropped, so "\\A\\\\B\\" gives {"A", "B"} and an empty path gives none; the
  // <= lets the piece after the last backslash be taken.
  while (start <= path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    if (end > start) names.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

Key* FindKey(Key& root, const std::vector<std::u16string>& path) {
  // An empty path names the root itself.
  Key* key = &root;
  for (auto& name : path) {
    key = key->Child(name);
    if (!key) return nullptr;
  }
  return key;
}

const char16_t* HiveRootName(Hive hive) {
  return hive == Hive::LocalMachine ? u"HKEY_LOCAL_MACHINE" : u"HKEY_CURRENT_USER";
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses 1..maxDigits hex digits; false when there are none or too many.
bool ParseHex(std::string_view s, size_t maxDigits, DWORD* out) {
  // Eight digits at most fill a DWORD without overflow; "1F" gives 31, while "" and "G" fail.
  if (s.empty() || s.size() > maxDigits) return false;
  DWORD v = 0;
  for (char c : s) {
    int d = HexDigit(c);
    if (d < 0) return false;
    v = v * 16 + static_cast<DWORD>(d);
  }
  *out = v;
  return true;
}

// A quoted string at the start of s: \\ and \" as REGEDIT4 writes them, plus \xHHHH for
// code units that a line of UTF-8 text cannot carry (control characters, lone surrogates).
bool ParseQuoted(std::string_view* s, std::u16string* out) {
  if (s->empty() || s->front() != '"') return false;
  // Plain bytes gather in utf8 and are converted together, so a multibyte sequence is never split;
  // flush runs before each \xHHHH unit to keep order, e.g. "a\x0009b" gives a, tab, b.
  std::string utf8;
  std::u16string result;
  size_t i = 1;
  auto flush = [&] {
    result += FromUtf8(utf8);
    utf8.clear();
  };
  for (; i < s->size(); ++i) {
    char c = (*s)[i];
    if (c == '"') break;
    if (c != '\\') {
      utf8 += c;
      continue;
    }
    if (++i >= s->size()) return false;
    char e = (*s)[i];
    if (e == '\\' || e == '"') {
      utf8 += e;
    } else if (e == 'x') {
      DWORD unit = 0;
      // Needs four hex digits after the x, plus room for the closing quote.
      if (i + 4 >= s->size() || !ParseHex(s->substr(i + 1, 4), 4, &unit)) return false;
      flush();
      result += static_cast<char16_t>(unit);
      i += 4;
    } else {
      return false;
    }
  }
  if (i >= s->size()) return false;  // no closing quote
  flush();
  *out = std::move(result);
  // Leaves s just after the closing quote for the caller's next check.
  s->remove_prefix(i + 1);
  return true;
}

bool ParseByteList(std::string_view s, std::vector<BYTE>* out) {
  s = TrimRight(TrimLeft(s));
  // A blank list is valid and appends nothing; out is appended to, not cleared.
  if (s.empty()) return true;
  size_t start = 0;
  while (true) {
    size_t comma = s.find(',', start);
    auto item = TrimRight(TrimLeft(s.substr(start, comma == std::string_view::npos ? s.npos : comma - start)));
    DWORD b = 0;
    // Each item is one or two hex digits with blanks around it allowed: "01, ff" gives {0x01,
    // 0xFF}, while a trailing comma leaves an empty item and fails.
    if (!ParseHex(item, 2, &b)) return false;
    out->push_back(static_cast<BYTE>(b));
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

std::vector<BYTE> WideBytes(const std::u16string& text, bool terminate) {
  std::vector<BYTE> bytes;
  // Little-endian UTF-16: "Hi" becomes 48 00 69 00, plus 00 00 when terminate is set.
  bytes.reserve((text.size() + 1) * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  if (terminate) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

// One value line after its name: "text", dword:, hex:, hex(N):.
bool ParseData(std::string_view s, DWORD* type, std::vector<BYTE>* data) {
  s = TrimLeft(s);
  if (!s.empty() && s.front() == '"') {
    std::u16string text;
    // Nothing but blanks may follow the closing quote.
    if (!ParseQuoted(&s, &text) || !TrimRight(TrimLeft(s)).empty()) return false;
    *type = 1;  // REG_SZ
    *data = WideBytes(text, true);
    return true;
  }
  if (s.substr(0, 6) == "dword:") {
    DWORD v = 0;
    // Stored little-endian: dword:00000102 becomes 02 01 00 00.
    if (!ParseHex(TrimRight(s.substr(6)), 8, &v)) return false;
    *type = 4;  // REG_DWORD
    *data = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 24)};
    return true;
  }
  if (s.substr(0, 4) == "hex:") {
    *type = 3;  // REG_BINARY
    return ParseByteList(s.substr(4), data);
  }
  if (s.substr(0, 4) == "hex(") {
    size_t close = s.find(')');
    if (close == std::string_view::npos || close + 1 >= s.size() || s[close + 1] != ':') return false;
    // The type number is hex too and is written through type before the list is read, so hex(7):
    // gives type 7.
    if (!ParseHex(s.substr(4, close - 4), 8, type)) return false;
    return ParseByteList(s.substr(close + 2), data);
  }
  return false;
}

bool NeedsEscape(char16_t c) { return c < 0x20 || (c >= 0xD800 && c <= 0xDFFF); }

void AppendQuoted(std::string* out, std::u16string_view text) {
  *out += '"';
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // A valid pair goes out as one UTF-8 sequence; a lone half cannot, so it falls to the escape
    // below.
    bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (pair) {
      *out += ToUtf8(text.substr(i, 2));
      ++i;
    } else if (NeedsEscape(c)) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%04x", static_cast<unsigned>(c));
      *out += buf;
    } else if (c == u'\\' || c == u'"') {
      *out += '\\';
      *out += static_cast<char>(c);
    } else {
      *out += ToUtf8(text.substr(i, 1));
    }
  }
  *out += '"';
}

void AppendHex(std::string* out, const std::vector<BYTE>& data) {
  // ",ff" plus its terminator fills the four bytes exactly.
  char buf[4];
  for (size_t i = 0; i < data.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", data[i]);
    *out += buf;
  }
}

// A REG_SZ written as text must come back byte for byte: one terminating zero, none inside.
bool IsPlainString(const Value& v) {
  // Even length, with a zero unit only at the end: 41 00 00 00 qualifies, as does 00 00 alone, but
  // 41 00 00 00 00 00 is written as hex(1):.
  if (v.type != 1 || v.data.size() < 2 || v.data.size() % 2) return false;
  size_t units = v.data.size() / 2;
  for (size_t i = 0; i < units; ++i) {
    bool zero = v.data[2 * i] == 0 && v.data[2 * i + 1] == 0;
    if (zero != (i + 1 == units)) return false;
  }
  return true;
}

void AppendValue(std::string* out, const Value& v) {
  // The default value has an empty name and is written as @, which ParseHive reads back as an
  // empty name.
  if (v.name.empty()) *out += '@';
  else AppendQuoted(out, v.name);
  *out += '=';
  if (IsPlainString(v)) {
    std::u16string text;
    // i + 3 < size stops before the final zero unit, which WideBytes adds back on reading.
    for (size_t i = 0; i + 3 < v.data.size(); i += 2) text += static_cast<char16_t>(v.data[i] | (v.data[i + 1] << 8));
    AppendQuoted(out, text);
  } else if (v.type == 4 && v.data.size() == 4) {
    char buf[16];
    DWORD d = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (static_cast<DWORD>(v.data[3]) << 24);
    std::snprintf(buf, sizeof buf, "dword:%08x", d);
    *out += buf;
  } else {
    if (v.type == 3) {
      *out += "hex:";
    } else {
      char buf[24];
      std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(v.type));
      *out += buf;
    }
    AppendHex(out, v.data);
  }
  *out += '\n';
}

void AppendKey(std::string* out, const Key& key, const std::string& path, bool isRoot, bool dump) {
  // The root gets no section of its own when it has no values, but its children are still written.
  if (!isRoot || !key.values.empty()) {
    if (!dump && !out->empty()) *out += '\n';
    *out += "[" + path + "]\n";
    std::vector<const Value*> values;
    for (auto& v : key.values) values.push_back(&v);
    if (dump) {
      // Dumps order values case-insensitively so their output is repeatable; stable_sort keeps
      // stored order among names that compare equal.
      std::stable_sort(values.begin(), values.end(),
                       [](const Value* a, const Value* b) { return CompareNoCase(a->name, b->name) < 0; });
    }
    for (auto* v : values) AppendValue(out, *v);
  }
  // Children follow in the order subkeys iterates, each path built from the child's own spelling.
  for (auto& [upper, child] : key.subkeys) AppendKey(out, *child, path + "\\" + ToUtf8(child->name), false, dump);
}

// What the machine writes after the header and as the last line: a file that carries the
// first but lacks the second was cut short. Hand-written files have neither.
constexpr std::string_view kWholeFileNote = "; written whole: the last line is the end mark";
constexpr std::string_view kEndMark = "; end of hive";

// The last line that is not blank.
std::string_view LastLine(std::string_view text) {
  text = TrimRight(text);
  while (!text.empty() && (text.back() == '\n' || IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  size_t start = text.rfind('\n');
  return TrimLeft(start == std::string_view::npos ? text : text.substr(start + 1));
}

}  // namespace

ParseOutcome ParseHive(std::string_view text, std::u16string_view rootName, Key* root) {
  ParseOutcome outcome;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool sawHeader = false;
  Key* current = nullptr;
  std::string logical;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = TrimRight(text.substr(pos, end - pos));
    pos = end + 1;
    // Long hex lists continue on the next line after a trailing backslash.
    if (!logical.empty()) raw = TrimLeft(raw);
    logical.append(raw);
    // On the file's last line a trailing backslash is kept, since nothing follows to join.
    if (!logical.empty() && logical.back() == '\\' && pos <= text.size()) {
      logical.pop_back();
      continue;
    }
    std::string_view line = TrimLeft(logical);
    if (line.empty() || line.front() == ';') {
      logical.clear();
      continue;
    }
    if (!sawHeader) {
      // The first real line must be REGEDIT4; otherwise the function returns before ok is set.
      if (line != "REGEDIT4") return outcome;  // not a hive: refuse the file as a whole
      sawHeader = true;
      logical.clear();
      // The machine's own file must end with its end mark, else its tail is lost.
      size_t next = text.find('\n', pos);
      std::string_view second = TrimRight(text.substr(pos, next == std::string_view::npos ? text.npos : next - pos));
      if (second == kWholeFileNote && LastLine(text) != kEndMark) return outcome;
      continue;
    }
    if (line.front() == '[') {
      current = nullptr;
      // A header without a closing bracket gives an empty path, which fails the root test below.
      std::u16string path = line.back() == ']' ? FromUtf8(line.substr(1, line.size() - 2)) : std::u16string();
      // The root must match without regard to case and be followed by the end or a backslash, so
      // "HKEY_CURRENT_USERX" is not under HKEY_CURRENT_USER.
      bool underRoot = path.size() >= rootName.size() && EqualsNoCase(path.substr(0, rootName.size()), rootName) &&
                       (path.size() == rootName.size() || path[rootName.size()] == u'\\');
      if (underRoot) {
        current = root;
        // Every key on the path is created, even when no values follow.
        for (auto& name : SplitKeyPath(std::u16string_view(path).substr(rootName.size())))
          current = current->AddChild(name);
      } else {
        // Value lines up to the next header are also counted as skipped, since current stays null.
        ++outcome.skippedLines;
      }
      logical.clear();
      continue;
    }
    std::u16string name;
    bool named = false;
    if (line.front() == '@') {
      line.remove_prefix(1);
      named = true;
    } else {
      // A name is either @ or a quoted string.
      named = ParseQuoted(&line, &name);
    }
    line = TrimLeft(line);
    DWORD type = 0;
    std::vector<BYTE> data;
    if (current && named && !line.empty() && line.front() == '=' && ParseData(line.substr(1), &type, &data)) {
      current->SetValue(name, type, std::move(data));
    } else {
      ++outcome.skippedLines;
    }
    logical.clear();
  }
  // A file of only blanks and comments never sets sawHeader, so it fails.
  outcome.ok = sawHeader;  // an empty file is not a hive either: only a missing one is new
  return outcome;
}

std::string FormatHive(const Key& root, std::u16string_view rootName, bool dump) {
  std::string body;
  AppendKey(&body, root, ToUtf8(rootName), true, dump);
  if (dump) return body;
  return "REGEDIT4\n" + std::string(kWholeFileNote) + "\n\n" + body + "\n" + std::string(kEndMark) + "\n";
}

}  // namespace winplat::registry
