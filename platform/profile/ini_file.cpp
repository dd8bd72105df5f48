#include "ini_file.h"

#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include <win/error.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winplat::profile {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

class ProfileLock {
 public:
  ProfileLock() {
    std::error_code ec;
    std::filesystem::create_directories(Machine().RunDir(), ec);
    fd_ = open((Machine().RunDir() / "profile.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ >= 0)
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~ProfileLock() {
    if (fd_ >= 0) close(fd_);  // releases the lock
  }
  bool ok() const { return fd_ >= 0; }
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

 private:
  int fd_ = -1;
};

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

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

bool ReadIniFile(const IniPath& path, IniFile* file, DWORD* error) {
  *file = IniFile();
  int fd = open(path.host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    return errno == ENOENT || errno == ENOTDIR;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    *error = ERROR_ACCESS_DENIED;
    return false;
  }
  std::string text;
  char buf[8192];
  while (true) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  file->exists = true;
  size_t firstNewline = text.find('\n');
  file->crlf = firstNewline == std::string::npos || (firstNewline > 0 && text[firstNewline - 1] == '\r');
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    file->lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return true;
}

bool EditIniFile(const WCHAR* name, const std::function<bool(IniFile& file)>& edit, DWORD* error) {
  auto path = ResolveIniPath(name, error);
  if (!path) return false;
  ProfileLock lock;
  if (!lock.ok()) {
    *error = ERROR_ACCESS_DENIED;
    return false;
  }
  IniFile file;
  if (!ReadIniFile(*path, &file, error)) return false;
  if (!edit(file)) return true;
  if (!file.exists && !path->parentExists) {
    *error = ERROR_PATH_NOT_FOUND;
    return false;
  }
  std::string text;
  for (auto& line : file.lines) text += line + "\n";
  // A whole new file, renamed over the old one: a reader sees the old or the new, never half.
  std::string temp = path->host + ".rvtmp";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = ERROR_ACCESS_DENIED;
    return false;
  }
  bool ok = WriteAll(fd, text);
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temp.c_str(), path->host.c_str()) != 0) {
    unlink(temp.c_str());
    *error = ERROR_WRITE_FAULT;
    return false;
  }
  return true;
}

std::vector<SectionRange> FindSections(const IniFile& file, std::u16string_view name) {
  std::vector<SectionRange> ranges;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    IniLine line = ParseLine(file.lines[i]);
    if (line.kind != LineKind::Section) continue;
    if (!ranges.empty() && ranges.back().end == file.lines.size()) ranges.back().end = i;
    if (EqualsNoCase(line.name, name)) ranges.push_back({i, file.lines.size()});
  }
  return ranges;
}

}  // namespace winplat::profile
