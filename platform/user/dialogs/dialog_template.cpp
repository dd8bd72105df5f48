// Reads dialog templates; a damaged one is refused instead of read past.
#include <winplat/user/user_dialog.h>

#include <cstring>

namespace winplat::user {

namespace {

// Cursor over a byte buffer. A read that runs past the end clears ok_ and pins pos_ at size_, so
// every later read also fails and yields zero values, and a caller can check ok() once after a run
// of reads.
class Reader {
 public:
  Reader(const BYTE* data, size_t size) : data_(data), size_(size) {}
  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  template <class T>
  T Get() {
    T v{};
    // pos_ never exceeds size_, so this sum stays in range. With size 10 and pos 8, a DWORD would
    // need bytes up to 12 and fails.
    if (pos_ + sizeof(T) > size_) {
      ok_ = false;
      pos_ = size_;
      return v;
    }
    std::memcpy(&v, data_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;
  }
  // Reads UTF-16 units up to a zero terminator. If the buffer ends first, it returns what it has
  // read and ok() is false.
  std::u16string String() {
    std::u16string s;
    for (;;) {
      WCHAR c = Get<WCHAR>();
      if (!ok_ || c == 0) return s;
      s.push_back(c);
    }
  }
  // A first WORD of 0 gives an empty value, 0xFFFF means the next WORD is an ordinal, and any
  // other value is the first character of a zero-terminated name.
  NameOrOrdinal NameOrId() {
    NameOrOrdinal n;
    WORD first = Get<WORD>();
    if (!ok_ || first == 0) return n;
    if (first == 0xFFFF) {
      n.isOrdinal = true;
      n.ordinal = Get<WORD>();
      return n;
    }
    n.name.push_back(static_cast<char16_t>(first));
    n.name += String();
    return n;
  }
  // Rounds up to a multiple of 4 counted from the buffer start, so 13 becomes 16. Clamping here
  // leaves ok_ set.
  void AlignDword() {
    pos_ = (pos_ + 3) & ~size_t(3);
    if (pos_ > size_) {
      // The last item may end without padding.
      pos_ = size_;
    }
  }
  void Skip(size_t n) {
    if (pos_ + n > size_) ok_ = false;
    pos_ = std::min(pos_ + n, size_);
  }
  // Points at the current position; take it before Skip moves past the bytes.
  const BYTE* Here() const { return data_ + pos_; }

 private:
  const BYTE* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

// Null data or an item with an empty class gives ERROR_INVALID_PARAMETER; a truncated buffer gives
// ERROR_RESOURCE_DATA_NOT_FOUND.
std::optional<DialogLayout> ParseDialogTemplate(const BYTE* data, size_t size) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  Reader r(data, size);
  DialogLayout d;
  WORD itemCount = 0;
  // The extended form starts with WORD 1 and WORD 0xFFFF, which the next two reads consume; it
  // also stores help id and exStyle ahead of style.
  if (size >= 4 && data[0] == 1 && data[1] == 0 && data[2] == 0xFF && data[3] == 0xFF) {
    d.extended = true;
    r.Get<WORD>();
    r.Get<WORD>();
    d.helpId = r.Get<DWORD>();
    d.exStyle = r.Get<DWORD>();
    d.style = r.Get<DWORD>();
  } else {
    d.style = r.Get<DWORD>();
    d.exStyle = r.Get<DWORD>();
  }
  itemCount = r.Get<WORD>();
  d.x = r.Get<short>();
  d.y = r.Get<short>();
  d.cx = r.Get<short>();
  d.cy = r.Get<short>();
  d.menu = r.NameOrId();
  d.windowClass = r.NameOrId();
  d.title = r.String();
  // The font block is present only with DS_SETFONT, and only extended templates carry weight,
  // italic and charset.
  if (d.style & DS_SETFONT) {
    d.hasFont = true;
    d.pointSize = r.Get<WORD>();
    if (d.extended) {
      d.weight = r.Get<WORD>();
      d.italic = r.Get<BYTE>() != 0;
      d.charSet = r.Get<BYTE>();
    }
    d.typeface = r.String();
  }
  for (WORD i = 0; i < itemCount && r.ok(); ++i) {
    r.AlignDword();
    DialogItem it;
    if (d.extended) {
      it.helpId = r.Get<DWORD>();
      it.exStyle = r.Get<DWORD>();
      it.style = r.Get<DWORD>();
    } else {
      it.style = r.Get<DWORD>();
      it.exStyle = r.Get<DWORD>();
    }
    it.x = r.Get<short>();
    it.y = r.Get<short>();
    it.cx = r.Get<short>();
    it.cy = r.Get<short>();
    // Extended items store a DWORD id, classic ones a WORD.
    it.id = d.extended ? r.Get<DWORD>() : r.Get<WORD>();
    it.windowClass = r.NameOrId();
    it.title = r.NameOrId();
    // Counts bytes of creation data that follow; they are copied only if all of them are present.
    WORD extra = r.Get<WORD>();
    if (extra) {
      const BYTE* p = r.Here();
      r.Skip(extra);
      if (r.ok()) it.creationData.assign(p, p + extra);
    }
    // Leaves ok() false, so the check after the loop refuses the whole template.
    if (!r.ok()) break;
    if (it.windowClass.Empty()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return std::nullopt;
    }
    d.items.push_back(std::move(it));
  }
  if (!r.ok()) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return std::nullopt;
  }
  return d;
}

}  // namespace winplat::user
