/*
 * Writes and reads the line-based link text declared in link_format.h, and moves whole files
 * through the Windows file calls. FormatLink converts each string to UTF-8, escapes it and emits
 * every field in fixed order with LF endings; ParseLink checks the first line against the magic,
 * then reads name=value lines in any order. ReadWholeFile and WriteWholeFile return false with the
 * last error set, and WriteWholeFile replaces the target only after the full content is on disk.
 */
#include "link_format.h"

#include <win/files.h>
#include <win/process.h>
#include <winplat/text/text.h>

#include <charconv>
#include <string>

namespace winplat::shell {
namespace {

constexpr std::string_view kMagic = "RVLINK 1";

// Works on UTF-8 bytes; "=" needs no escape because the reader splits at the first one. E.g. 50%
// followed by LF becomes 50%25%0A.
std::string Escape(std::u16string_view text) {
  std::string out;
  for (char c : ToUtf8(text)) {
    if (c == '%') out += "%25";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

// Only the three uppercase codes are decoded; any other % sequence, or a % too near the end for
// two more characters, is kept literally.
std::u16string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      std::string_view code = text.substr(i + 1, 2);
      if (code == "25" || code == "0D" || code == "0A") {
        out += code == "25" ? '%' : code == "0D" ? '\r' : '\n';
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return FromUtf8(out);
}

template <class T>
bool ParseNumber(std::string_view text, T* value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string FormatLink(const LinkData& link) {
  std::string out(kMagic);
  out += "\n";
  auto field = [&](const char* name, const std::string& value) { out += std::string(name) + "=" + value + "\n"; };
  field("Path", Escape(link.path));
  field("Arguments", Escape(link.arguments));
  field("WorkingDirectory", Escape(link.workingDirectory));
  field("Description", Escape(link.description));
  field("IconLocation", Escape(link.iconLocation));
  field("IconIndex", std::to_string(link.iconIndex));
  field("ShowCommand", std::to_string(link.showCommand));
  field("Hotkey", std::to_string(link.hotkey));
  return out;
}

std::optional<LinkData> ParseLink(std::string_view bytes) {
  // A missing field keeps LinkData's default, a later duplicate overwrites an earlier one and a
  // line without = is skipped; only a malformed number rejects the whole link.
  size_t eol = bytes.find('\n');
  std::string_view first = bytes.substr(0, eol);
  // CR is stripped so CRLF files parse too.
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  if (first != kMagic) return std::nullopt;
  LinkData link;
  size_t pos = eol == std::string_view::npos ? bytes.size() : eol + 1;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view name = line.substr(0, eq), value = line.substr(eq + 1);
    bool ok = true;
    if (name == "Path") link.path = Unescape(value);
    else if (name == "Arguments") link.arguments = Unescape(value);
    else if (name == "WorkingDirectory") link.workingDirectory = Unescape(value);
    else if (name == "Description") link.description = Unescape(value);
    else if (name == "IconLocation") link.iconLocation = Unescape(value);
    else if (name == "IconIndex") ok = ParseNumber(value, &link.iconIndex);
    else if (name == "ShowCommand") ok = ParseNumber(value, &link.showCommand);
    else if (name == "Hotkey") ok = ParseNumber(value, &link.hotkey);
    if (!ok) return std::nullopt;
  }
  return link;
}

bool ReadWholeFile(const std::u16string& path, std::string* bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bytes->clear();
  char buffer[4096];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr)) && got > 0) bytes->append(buffer, got);
  // Saved before CloseHandle can change it, and restored only when the read failed.
  DWORD error = GetLastError();
  CloseHandle(file);
  if (!ok) SetLastError(error);
  return ok;
}

bool WriteWholeFile(const std::u16string& path, std::string_view bytes) {
  // Overwriting a hidden or system file must say so: refused, as an overwrite in place was.
  DWORD existing = GetFileAttributesW(path.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES && (existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // The process id keeps two processes writing the same path apart, e.g. a.lnk from process 1234
  // goes through a.lnk.1234.new.
  std::u16string temp = path + u"." + FromUtf8(std::to_string(GetCurrentProcessId())) + u".new";
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // A short write counts as failure even when WriteFile succeeds.
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
  DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  if (!CloseHandle(file) && ok) {
    ok = false;
    error = GetLastError();
  }
  if (ok && !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    ok = false;
    error = GetLastError();
  }
  if (!ok) {
    DeleteFileW(temp.c_str());
    // A failure with no last error, as after a short write, is reported as ERROR_WRITE_FAULT.
    SetLastError(error ? error : ERROR_WRITE_FAULT);
  }
  return ok;
}

}  // namespace winplat::shell
