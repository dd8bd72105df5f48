// The wildcard match of FindFirstFile. The pattern is first given the meaning Windows gives
// it: a "?" may also match nothing where the name has a dot or ends, a "." before a wildcard
// or at the end may match the end of the name, and a "*" before a "." stops at the name's
// last dot.
#include "file_common.h"

#include <winplat/text/text.h>

#include <vector>

namespace winplat::files {
namespace {

enum Token : char16_t {
  kStar = 0xF000,  // any run of characters
  kDosStar,        // any run up to the last dot of the name
  kDosQm,          // one character, or none at a dot or the end
  kDosDot,         // a dot, or nothing at the end
};

std::u16string Translate(std::u16string_view pattern) {
  std::u16string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char16_t c = pattern[i];
    char16_t next = i + 1 < pattern.size() ? pattern[i + 1] : 0;
    if (c == u'*') out += next == u'.' ? kDosStar : kStar;
    else if (c == u'?') out += kDosQm;
    else if (c == u'.' && (next == u'*' || next == u'?' || next == 0)) out += kDosDot;
    else out += UpcaseChar(c);
  }
  return out;
}

class Matcher {
 public:
  Matcher(std::u16string p, std::u16string n)
      : p_(std::move(p)), n_(std::move(n)), lastDot_(n_.rfind(u'.')), memo_((p_.size() + 1) * (n_.size() + 1), -1) {}
  bool At(size_t pi, size_t ni) {
    int8_t& seen = memo_[pi * (n_.size() + 1) + ni];
    if (seen < 0) seen = Compute(pi, ni) ? 1 : 0;
    return seen == 1;
  }

 private:
  bool Compute(size_t pi, size_t ni) {
    if (pi == p_.size()) return ni == n_.size();
    char16_t t = p_[pi];
    bool end = ni == n_.size();
    switch (t) {
      case kStar:
        return At(pi + 1, ni) || (!end && At(pi, ni + 1));
      case kDosStar:
        // Never consumes the last dot itself.
        if (At(pi + 1, ni)) return true;
        return !end && (lastDot_ == std::u16string::npos || ni < lastDot_) && At(pi, ni + 1);
      case kDosQm:
        if (end || n_[ni] == u'.') return At(pi + 1, ni);
        return At(pi + 1, ni + 1);
      case kDosDot:
        if (end) return At(pi + 1, ni);
        return n_[ni] == u'.' && At(pi + 1, ni + 1);
      default:
        return !end && n_[ni] == t && At(pi + 1, ni + 1);
    }
  }

  std::u16string p_;
  std::u16string n_;
  size_t lastDot_;
  std::vector<int8_t> memo_;
};

}  // namespace

bool MatchesPattern(std::u16string_view pattern, std::u16string_view name) {
  if (pattern == u"*" || pattern == u"*.*") return true;
  Matcher m(Translate(pattern), Upcase(name));
  return m.At(0, 0);
}

}  // namespace winplat::files
