// Inside the profile calls: an INI file as its lines, parsed once and kept while the file on
// disk is unchanged, and rewritten whole.
#pragma once

#include <win/base.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace winplat::profile {

enum class LineKind { Blank, Comment, Section, Entry };

// A line's shape, found in its bytes: blanks, '=' and the opening ';' and '[' are single
// bytes in every code page the machine can use, never the second byte of a character. Only
// a section's name is decoded here; an entry's key and value are decoded when asked for.
struct IniLine {
  LineKind kind = LineKind::Blank;
  bool hasEquals = false;
  // An entry's key and value as byte ranges of the raw line, blanks trimmed.
  uint32_t keyBegin = 0, keyEnd = 0, valueBegin = 0, valueEnd = 0;
};

IniLine ParseLine(std::string_view raw);
// A section line's name, blanks trimmed.
std::u16string SectionNameOf(std::string_view raw);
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
  void Assign(std::string text);
  std::string Text() const;
  // After the file was written as Text(): the lines refer to that text again.
  void Rebase(std::string text);
  // The text the lines were read or last written as: the file on disk, unless edited since.
  const std::string& Whole() const { return *text_; }

  size_t size() const { return lines_.size(); }
  const IniLine& Line(size_t i) const { return parsed_[i]; }
  std::string_view Raw(size_t i) const {
    const RawLine& r = lines_[i];
    return r.owned < 0 ? std::string_view(*text_).substr(r.offset, r.length) : std::string_view(owned_[static_cast<size_t>(r.owned)]);
  }
  std::u16string SectionName(size_t i) const { return SectionNameOf(Raw(i)); }
  // An entry's key, and whether it is this one (compared without case).
  std::u16string Key(size_t i) const;
  bool KeyIs(size_t i, std::u16string_view key) const;
  // An entry's value as the line holds it, quotes and all.
  std::string_view RawValue(size_t i) const {
    const IniLine& line = parsed_[i];
    return Raw(i).substr(line.valueBegin, line.valueEnd - line.valueBegin);
  }
  // An entry's value without a matching pair of quotes around it, at most limit characters.
  std::u16string Value(size_t i, size_t limit = std::u16string::npos) const;

  void Replace(size_t i, std::string raw);
  void Insert(size_t at, std::vector<std::string> raws);
  void Erase(size_t begin, size_t end);

  // The sections named name (compared without case), in file order.
  std::vector<SectionRange> FindSections(std::u16string_view name) const;

 private:
  // A line of the text the file was read as, or one an edit put there.
  struct RawLine {
    size_t offset = 0;
    uint32_t length = 0;
    int32_t owned = -1;  // index into owned_, -1: in text_
  };
  RawLine Own(std::string raw);
  void BuildIndex();

  std::shared_ptr<const std::string> text_ = std::make_shared<const std::string>();
  std::vector<std::string> owned_;
  std::vector<RawLine> lines_;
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
