/*
 * Holds one INI file as a shared, immutable copy of its text plus two parallel per-line vectors:
 * where each line's bytes are, and how each line parses (its kind and its key and value byte
 * ranges). Assign splits and parses the text. Replace, Insert and Erase put edited lines into
 * owned strings and rebuild the section index when headers move. Text joins the lines back into a
 * file, and Rebase then points every line into that new text so the owned strings can go.
 * FindSections uses the upcased-name index to return header-to-next-header ranges. Keys and values
 * are decoded through the ANSI page only when asked for, and ResolveIniPath and ReadIniText find
 * and read the host file.
 */
#include "ini_file.h"

#include <winplat/files/host_open.h>
#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include <win/error.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winplat::profile {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

// Only spaces and tabs count as blanks.
std::u16string TrimBlanks(std::u16string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return std::u16string(text.substr(b, e - b));
}

IniLine ParseLine(std::string_view raw) {
  // The CR of a CRLF ending is dropped without moving the start, so offsets still index the raw
  // line.
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  size_t b = 0, e = raw.size();
  while (b < e && blank(raw[b])) ++b;
  while (e > b && blank(raw[e - 1])) --e;
  IniLine line;
  // An all-blank line returns the default-constructed line.
  if (b == e) return line;
  // The first non-blank character decides the kind: ';' makes a comment and '[' a section.
  // Anything else is an entry, even without '='.
  if (raw[b] == ';') {
    line.kind = LineKind::Comment;
  } else if (raw[b] == '[') {
    line.kind = LineKind::Section;
  } else {
    line.kind = LineKind::Entry;
    size_t eq = raw.find('=', b);
    line.hasEquals = eq != std::string_view::npos && eq < e;
    size_t keyEnd = line.hasEquals ? eq : e;
    while (keyEnd > b && blank(raw[keyEnd - 1])) --keyEnd;
    line.keyBegin = static_cast<uint32_t>(b), line.keyEnd = static_cast<uint32_t>(keyEnd);
    // Without '=', the value range keeps its default.
    if (line.hasEquals) {
      size_t v = eq + 1;
      while (v < e && blank(raw[v])) ++v;
      line.valueBegin = static_cast<uint32_t>(v), line.valueEnd = static_cast<uint32_t>(e);
    }
  }
  return line;
}

std::u16string SectionNameOf(std::string_view raw) {
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  // "]" may be the second byte of a character: the name is found in the decoded text.
  std::u16string text = TrimBlanks(AnsiToWide(raw));
  if (text.empty() || text[0] != u'[') return {};
  size_t close = text.find(u']');
  // The name runs from after '[' to the first ']', or to the end if there is none: "[ Fonts ]x"
  // gives "Fonts".
  return TrimBlanks(std::u16string_view(text).substr(1, close == std::u16string::npos ? close : close - 1));
}

std::u16string IniFile::Key(size_t i) const {
  const IniLine& line = parsed_[i];
  return AnsiToWide(Raw(i).substr(line.keyBegin, line.keyEnd - line.keyBegin));
}

bool IniFile::KeyIs(size_t i, std::u16string_view key) const {
  const IniLine& line = parsed_[i];
  if (line.kind != LineKind::Entry) return false;
  // A character takes one to three bytes (two UTF-16 units from four): a key of other
  // bytes' length cannot match, and a long line is never decoded for it.
  size_t bytes = line.keyEnd - line.keyBegin;
  if (bytes < key.size() || bytes > 3 * key.size()) return false;
  return EqualsNoCase(Key(i), key);
}

std::u16string IniFile::Value(size_t i, size_t limit) const {
  std::string_view value = RawValue(i);
  // One matching pair of quotes is removed, so 'x' and "x" both give x; a lone quote stays.
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    value = value.substr(1, value.size() - 2);
  // Enough bytes for limit characters and the one after, whatever their width.
  if (limit != std::u16string::npos && value.size() / 4 > limit + 2) value = value.substr(0, 4 * (limit + 2));
  std::u16string text = AnsiToWide(value);
  // A limit of npos leaves the text whole.
  if (text.size() > limit) text.resize(limit);
  return text;
}

// Only the CR is added here; Text supplies the LF after every line.
std::string EncodeLine(std::u16string_view text, bool crlf) { return WideToAnsi(text) + (crlf ? "\r" : ""); }

std::optional<IniPath> ResolveIniPath(const WCHAR* name, DWORD* error) {
  // A null name means win.ini, and a bare name with no separator or drive is placed in the Windows
  // directory.
  std::u16string file = name ? std::u16string(WideView(name)) : u"win.ini";
  if (file.find_first_of(u"\\/:") == std::u16string::npos) file = Machine().windowsDir + u"\\" + file;
  auto resolved = ResolveWinPath(file);
  if (!resolved) {
    *error = GetLastError();
    return std::nullopt;
  }
  return IniPath{resolved->host.string(), resolved->parentExists};
}

bool ReadIniText(const IniPath& path, std::string* text, bool* exists, DWORD* error) {
  text->clear();
  *exists = false;
  DWORD openError = 0;
  int fd = OpenMachineFile(path.host, O_RDONLY | O_CLOEXEC, 0, &openError);
  if (fd < 0) {
    // A missing file or folder returns true with exists false, so callers treat it as empty. Any
    // other open failure returns false.
    bool missing = errno == ENOENT || errno == ENOTDIR;
    *error = missing ? ERROR_FILE_NOT_FOUND : openError == ERROR_CANT_ACCESS_FILE ? openError : ERROR_ACCESS_DENIED;
    return missing;
  }
  struct stat st {};
  // Anything that is not a regular file, such as a directory, is refused.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    *error = ERROR_ACCESS_DENIED;
    return false;
  }
  if (st.st_size > 0) text->reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  while (true) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text->append(buf, static_cast<size_t>(n));
  }
  close(fd);
  *exists = true;
  return true;
}

void IniFile::Assign(std::string text) {
  owned_.clear();
  lines_.clear();
  parsed_.clear();
  text_ = std::make_shared<const std::string>(std::move(text));
  std::string_view all(*text_);
  size_t firstNewline = all.find('\n');
  // The line ending is judged from the first line only; text with no newline at all counts as
  // CRLF.
  crlf = firstNewline == std::string::npos || (firstNewline > 0 && all[firstNewline - 1] == '\r');
  // Counting newlines plus one gives an upper bound on the lines, so neither vector reallocates.
  size_t count = static_cast<size_t>(std::count(all.begin(), all.end(), '\n')) + 1;
  lines_.reserve(count);
  parsed_.reserve(count);
  size_t pos = 0;
  // A final newline adds no empty line: "a\nb\n" gives two lines, and Text writes back the same
  // bytes. "a\nb" gains a newline when written back.
  while (pos < all.size()) {
    size_t end = all.find('\n', pos);
    if (end == std::string::npos) end = all.size();
    // An owned index of -1 means the line is a slice of text_.
    lines_.push_back({pos, static_cast<uint32_t>(end - pos), -1});
    parsed_.push_back(ParseLine(all.substr(pos, end - pos)));
    pos = end + 1;
  }
  BuildIndex();
}

std::string IniFile::Text() const {
  size_t total = 0;
  // Each line takes its bytes plus one '\n'.
  for (size_t i = 0; i < lines_.size(); ++i) total += Raw(i).size() + 1;
  std::string text;
  text.reserve(total);
  for (size_t i = 0; i < lines_.size(); ++i) {
    text += Raw(i);
    text += '\n';
  }
  return text;
}

// The text must be Text()'s output, as EditIniFile passes it. Offsets are rebuilt as the running
// sum of length + 1, and every line points into the new buffer.
void IniFile::Rebase(std::string text) {
  size_t offset = 0;
  for (auto& line : lines_) {
    line.offset = offset;
    line.owned = -1;
    offset += line.length + 1;
  }
  owned_.clear();
  text_ = std::make_shared<const std::string>(std::move(text));
}

IniFile::RawLine IniFile::Own(std::string raw) {
  // An owned line starts at offset 0 of its own string, at this index in owned_.
  RawLine line{0, static_cast<uint32_t>(raw.size()), static_cast<int32_t>(owned_.size())};
  owned_.push_back(std::move(raw));
  return line;
}

void IniFile::Replace(size_t i, std::string raw) {
  IniLine line = ParseLine(raw);
  // The index is rebuilt only when a line gains or loses header status, or a header's name
  // changes; other edits leave every header where it was.
  bool moves = (line.kind == LineKind::Section) != (parsed_[i].kind == LineKind::Section) ||
               (line.kind == LineKind::Section && SectionNameOf(raw) != SectionName(i));
  lines_[i] = Own(std::move(raw));
  parsed_[i] = line;
  if (moves) BuildIndex();
}

void IniFile::Insert(size_t at, std::vector<std::string> raws) {
  std::vector<IniLine> parsed;
  std::vector<RawLine> lines;
  for (auto& raw : raws) {
    parsed.push_back(ParseLine(raw));
    lines.push_back(Own(std::move(raw)));
  }
  // Inserting shifts every later line's position, so the index is rebuilt.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), lines.begin(), lines.end());
  parsed_.insert(parsed_.begin() + static_cast<std::ptrdiff_t>(at), parsed.begin(), parsed.end());
  BuildIndex();
}

void IniFile::Erase(size_t begin, size_t end) {
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(begin), lines_.begin() + static_cast<std::ptrdiff_t>(end));
  parsed_.erase(parsed_.begin() + static_cast<std::ptrdiff_t>(begin), parsed_.begin() + static_cast<std::ptrdiff_t>(end));
  BuildIndex();
}

// sections_ maps each upcased name to every header with that name, in file order. headers_ lists
// all headers in ascending order, which upper_bound in FindSections relies on.
void IniFile::BuildIndex() {
  sections_.clear();
  headers_.clear();
  for (size_t i = 0; i < parsed_.size(); ++i) {
    if (parsed_[i].kind != LineKind::Section) continue;
    headers_.push_back(i);
    sections_[Upcase(SectionName(i))].push_back(i);
  }
}

std::vector<SectionRange> IniFile::FindSections(std::u16string_view name) const {
  std::vector<SectionRange> ranges;
  auto it = sections_.find(Upcase(name));
  if (it == sections_.end()) return ranges;
  for (size_t header : it->second) {
    // A range ends at the next header of any name, or at the end of the file; each duplicate
    // section gets its own range.
    auto next = std::upper_bound(headers_.begin(), headers_.end(), header);
    ranges.push_back({header, next == headers_.end() ? lines_.size() : *next});
  }
  return ranges;
}

}  // namespace winplat::profile
