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

std::u16string TrimBlanks(std::u16string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return std::u16string(text.substr(b, e - b));
}

IniLine ParseLine(std::string_view raw) {
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  std::u16string text = TrimBlanks(AnsiToWide(raw));
  IniLine line;
  if (text.empty()) return line;
  if (text[0] == u';') {
    line.kind = LineKind::Comment;
  } else if (text[0] == u'[') {
    line.kind = LineKind::Section;
    size_t close = text.find(u']');
    line.name = TrimBlanks(std::u16string_view(text).substr(1, close == std::u16string::npos ? close : close - 1));
  } else {
    line.kind = LineKind::Entry;
    size_t eq = text.find(u'=');
    line.hasEquals = eq != std::u16string::npos;
    line.name = TrimBlanks(std::u16string_view(text).substr(0, eq));
    if (line.hasEquals) line.value = TrimBlanks(std::u16string_view(text).substr(eq + 1));
  }
  return line;
}

std::string EncodeLine(std::u16string_view text, bool crlf) { return WideToAnsi(text) + (crlf ? "\r" : ""); }

std::optional<IniPath> ResolveIniPath(const WCHAR* name, DWORD* error) {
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
    bool missing = errno == ENOENT || errno == ENOTDIR;
    *error = missing ? ERROR_FILE_NOT_FOUND : openError == ERROR_CANT_ACCESS_FILE ? openError : ERROR_ACCESS_DENIED;
    return missing;
  }
  struct stat st {};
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

void IniFile::Assign(std::string_view text) {
  lines_.clear();
  parsed_.clear();
  size_t firstNewline = text.find('\n');
  crlf = firstNewline == std::string::npos || (firstNewline > 0 && text[firstNewline - 1] == '\r');
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    lines_.emplace_back(text.substr(pos, end - pos));
    parsed_.push_back(ParseLine(lines_.back()));
    pos = end + 1;
  }
  BuildIndex();
}

std::string IniFile::Text() const {
  size_t total = 0;
  for (auto& line : lines_) total += line.size() + 1;
  std::string text;
  text.reserve(total);
  for (auto& line : lines_) {
    text += line;
    text += '\n';
  }
  return text;
}

void IniFile::Replace(size_t i, std::string raw) {
  IniLine line = ParseLine(raw);
  // Only a header that comes or goes moves the sections.
  bool moves = (line.kind == LineKind::Section) != (parsed_[i].kind == LineKind::Section) ||
               (line.kind == LineKind::Section && line.name != parsed_[i].name);
  lines_[i] = std::move(raw);
  parsed_[i] = std::move(line);
  if (moves) BuildIndex();
}

void IniFile::Insert(size_t at, std::vector<std::string> raws) {
  std::vector<IniLine> parsed;
  parsed.reserve(raws.size());
  for (auto& raw : raws) parsed.push_back(ParseLine(raw));
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(raws.begin()),
                std::make_move_iterator(raws.end()));
  parsed_.insert(parsed_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(parsed.begin()),
                 std::make_move_iterator(parsed.end()));
  BuildIndex();
}

void IniFile::Erase(size_t begin, size_t end) {
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(begin), lines_.begin() + static_cast<std::ptrdiff_t>(end));
  parsed_.erase(parsed_.begin() + static_cast<std::ptrdiff_t>(begin), parsed_.begin() + static_cast<std::ptrdiff_t>(end));
  BuildIndex();
}

void IniFile::BuildIndex() {
  sections_.clear();
  headers_.clear();
  for (size_t i = 0; i < parsed_.size(); ++i) {
    if (parsed_[i].kind != LineKind::Section) continue;
    headers_.push_back(i);
    sections_[Upcase(parsed_[i].name)].push_back(i);
  }
}

std::vector<SectionRange> IniFile::FindSections(std::u16string_view name) const {
  std::vector<SectionRange> ranges;
  auto it = sections_.find(Upcase(name));
  if (it == sections_.end()) return ranges;
  for (size_t header : it->second) {
    auto next = std::upper_bound(headers_.begin(), headers_.end(), header);
    ranges.push_back({header, next == headers_.end() ? lines_.size() : *next});
  }
  return ranges;
}

}  // namespace winplat::profile
