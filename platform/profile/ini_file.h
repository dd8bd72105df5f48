// Inside the profile calls: an INI file as its lines, parsed once and kept while the file on
// disk is unchanged, and rewritten whole.
#pragma once

#include <win/base.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace winplat::profile {

enum class LineKind { Blank, Comment, Section, Entry };

struct IniLine {
  LineKind kind = LineKind::Blank;
  std::u16string name;   // section name or key, blanks trimmed
  std::u16string value;  // an entry's value, blanks trimmed
  bool hasEquals = false;
};

IniLine ParseLine(std::string_view raw);
std::string EncodeLine(std::u16string_view text, bool crlf);

// Ranges [header, end) of sections, in file order.
struct SectionRange {
  size_t header;
  size_t end;
};

// A file keeps its lines as raw bytes of the machine code page, so a rewrite leaves every
// line it does not change byte for byte as it was (a trailing '\r' included). Each line is
// parsed once; the edits below keep the parsed lines and the index of sections in step, so
// that a kept file is only read, never changed, by the calls that share it.
class IniFile {
 public:
  bool exists = false;
  bool crlf = true;  // line ending for new lines

  // Splits and parses a file's text.
  void Assign(std::string_view text);
  std::string Text() const;

  size_t size() const { return lines_.size(); }
  const IniLine& Line(size_t i) const { return parsed_[i]; }
  const std::string& Raw(size_t i) const { return lines_[i]; }

  void Replace(size_t i, std::string raw);
  void Insert(size_t at, std::vector<std::string> raws);
  void Erase(size_t begin, size_t end);
  void Append(std::string raw) { Insert(lines_.size(), {std::move(raw)}); }

  // The sections named name (compared without case), in file order.
  std::vector<SectionRange> FindSections(std::u16string_view name) const;

 private:
  void BuildIndex();

  std::vector<std::string> lines_;
  std::vector<IniLine> parsed_;
  // Upper-cased section name -> header lines in file order; every header in order.
  std::unordered_map<std::u16string, std::vector<size_t>> sections_;
  std::vector<size_t> headers_;
};

// The host file a profile name stands for: a bare name lies in the Windows folder; null
// stands for win.ini. nullopt with *error set when the path is invalid.
struct IniPath {
  std::string host;
  bool parentExists = false;
};
std::optional<IniPath> ResolveIniPath(const WCHAR* name, DWORD* error);

// Reads the file's text; a missing one reads as empty with *exists false.
bool ReadIniText(const IniPath& path, std::string* text, bool* exists, DWORD* error);

// The file's content: the parsed copy kept from the last call while the file's stamp on disk
// is unchanged, else read and parsed again. A missing one is empty with exists = false.
std::shared_ptr<const IniFile> LoadIniFile(const IniPath& path, DWORD* error);

// Reads, edits and rewrites the file under the machine-wide profile lock. edit returns
// whether it changed anything; an unchanged file is not written (nor created).
bool EditIniFile(const WCHAR* name, const std::function<bool(IniFile& file)>& edit, DWORD* error);

std::u16string TrimBlanks(std::u16string_view text);

}  // namespace winplat::profile
