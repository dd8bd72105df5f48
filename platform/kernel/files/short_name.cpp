// Short (8.3) names. A folder's long names get theirs on first need, all at once in name
// order, and keep them in the side table, so PROGRA~1 stays PROGRA~1 for every process.
#include "file_common.h"

#include <winplat/text/text.h>

#include <algorithm>
#include <set>

namespace winplat::files {
namespace {

// Characters a short name may hold as they are: ASCII letters, digits and the listed punctuation.
// Letters of either case pass.
bool ShortChar(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) return true;
  return std::u16string_view(u"$%'-_@~`!(){}^#&").find(c) != std::u16string_view::npos;
}

// The form "BASE~N.EXT" starts from: upper case, blanks and extra dots gone, characters a
// short name cannot hold replaced by "_".
void Basis(std::u16string_view name, std::u16string* base, std::u16string* ext) {
  std::u16string clean;
  for (char16_t c : name)
    if (c != u' ') clean += c;
  size_t lead = clean.find_first_not_of(u'.');
  clean = lead == std::u16string::npos ? std::u16string() : clean.substr(lead);
  // The last dot splits base from extension, and fold drops the other dots: "my file.tar.gz" gives
  // MYFILE and GZ, and ".profile" gives PROFIL with no extension.
  size_t dot = clean.rfind(u'.');
  std::u16string b = dot == std::u16string::npos ? clean : clean.substr(0, dot);
  std::u16string e = dot == std::u16string::npos ? std::u16string() : clean.substr(dot + 1);
  auto fold = [](std::u16string_view in, size_t max) {
    std::u16string out;
    for (char16_t c : in) {
      if (c == u'.') continue;
      if (out.size() == max) break;
      out += ShortChar(c) ? UpcaseChar(c) : u'_';
    }
    return out;
  };
  *base = fold(b, 6);
  *ext = fold(e, 3);
  // A name made only of dots or blanks still gets the base "_".
  if (base->empty()) base->push_back(u'_');
}

// Uses symlink_status, so a dangling link still counts as present; an error counts as absent.
bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// Gives every long-named entry of `dir` that has no short name yet its own.
void AssignFolder(Tables& tables, const std::filesystem::path& dir) {
  std::string key = tables.Key(dir);
  auto& rows = tables.ShortNames();
  std::error_code ec;
  std::vector<std::string> leaves;
  // An unreadable folder yields no entries, and every row for it is then dropped below.
  for (auto& entry : std::filesystem::directory_iterator(dir, ec)) leaves.push_back(entry.path().filename().string());
  std::set<std::string> present(leaves.begin(), leaves.end());
  // Rows for entries that are gone are dropped, which frees their short names.
  bool changed = std::erase_if(rows, [&](const ShortRow& r) { return r.dir == key && !present.count(r.leaf); }) > 0;

  std::set<std::u16string> taken;
  std::set<std::string> named;
  // Names already handed out in this folder stay as they are and cannot be given again.
  for (const auto& r : rows)
    if (r.dir == key) {
      taken.insert(FromUtf8(r.shortName));
      named.insert(r.leaf);
    }
  std::vector<std::pair<std::u16string, std::string>> pending;
  for (const auto& leaf : leaves) {
    std::u16string wide = FromUtf8(leaf);
    // An entry whose real name is already a valid short name reserves it in upper case, so a real
    // file named progra~1 keeps PROGRA~1 from being generated.
    if (IsValidShortName(wide)) taken.insert(Upcase(wide));
    else if (!named.count(leaf)) pending.emplace_back(Upcase(wide), leaf);
  }
  // Sorted by upper-case name, so the numbers follow name order: "Program Files" gets PROGRA~1
  // before "Program Files (x86)" gets PROGRA~2.
  std::sort(pending.begin(), pending.end());
  for (const auto& [upper, leaf] : pending) {
    std::u16string base, ext;
    Basis(FromUtf8(leaf), &base, &ext);
    for (unsigned n = 1; n < 1000000; ++n) {
      std::u16string tail = u"~";
      tail += FromUtf8(std::to_string(n));
      // The base is cut so that base and tail fit in 8 characters: ~1 leaves 6, ~10 leaves 5,
      // giving PROGR~10.
      std::u16string candidate = base.substr(0, std::min(base.size(), 8 - tail.size()));
      candidate += tail;
      if (!ext.empty()) {
        candidate += u'.';
        candidate += ext;
      }
      if (taken.insert(candidate).second) {
        rows.push_back({key, leaf, ToUtf8(candidate)});
        break;
      }
    }
    changed = true;
  }
  // The table is written back through Touch only when it changed.
  if (changed) tables.Touch(&rows);
}

}  // namespace

bool IsValidShortName(std::u16string_view name) {
  // "." and ".." count as valid; the empty name does not.
  if (name.empty() || name == u"." || name == u"..") return !name.empty();
  size_t dot = name.find(u'.');
  // A name with more than one dot is never a short name.
  if (dot != name.rfind(u'.')) return false;
  std::u16string_view base = dot == std::u16string_view::npos ? name : name.substr(0, dot);
  std::u16string_view ext = dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot + 1);
  // The base must be 1 to 8 characters and the extension up to 3, and a trailing dot is rejected:
  // "A.B" is valid, "A." and ".B" are not.
  if (base.empty() || base.size() > 8 || ext.size() > 3 || (dot != std::u16string_view::npos && ext.empty()))
    return false;
  // Lower case passes, so "readme.txt" is taken as its own short name.
  return std::all_of(name.begin(), name.end(), [](char16_t c) { return c == u'.' || ShortChar(c); });
}

std::u16string ShortNameOf(Tables& tables, const std::filesystem::path& dir, const std::string& leaf) {
  std::u16string wide = FromUtf8(leaf);
  // A name that already is a valid short name has no other; the empty result tells the caller to
  // keep it.
  if (IsValidShortName(wide)) return {};
  std::string key = tables.Key(dir);
  // Looked up first; on a miss the folder is assigned once and looked up again. If there is still
  // nothing, the result is empty.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& r : tables.ShortNames())
      if (r.dir == key && r.leaf == leaf) return FromUtf8(r.shortName);
    if (pass == 0) AssignFolder(tables, dir);
  }
  return {};
}

std::optional<std::string> LeafForShortName(Tables& tables, const std::filesystem::path& dir,
                                            std::u16string_view name) {
  // Only a valid short name containing "~" can be a generated one; anything else gives nullopt
  // without touching the table.
  if (name.find(u'~') == std::u16string_view::npos || !IsValidShortName(name)) return std::nullopt;
  std::string key = tables.Key(dir);
  std::string wanted = ToUtf8(Upcase(name));
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& r : tables.ShortNames())
      if (r.dir == key && r.shortName == wanted && Exists(dir / r.leaf)) return r.leaf;
    if (pass == 0) AssignFolder(tables, dir);
  }
  return std::nullopt;
}

}  // namespace winplat::files
