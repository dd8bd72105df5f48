// The items of a list box or a combo box's list: strings with item data, kept in insertion
// order or sorted. Sorted lists compare as lstrcmpi does; an item equal to others goes after
// them.
#pragma once

#include <win/strings.h>
#include <winplat/text/text.h>

#include <algorithm>
#include <string>
#include <vector>

namespace winplat::user {

struct ListItem {
  std::u16string text;
  ULONG_PTR data = 0;
  bool selected = false;  // multiple-selection list boxes
};

struct ItemList {
  std::vector<ListItem> items;
  int current = -1;

  int Count() const { return static_cast<int>(items.size()); }
  bool Valid(int i) const { return i >= 0 && i < Count(); }

  int Add(std::u16string text, bool sorted) {
    size_t at = items.size();
    if (sorted) {
      at = 0;
      while (at < items.size() && lstrcmpiW(reinterpret_cast<LPCWSTR>(items[at].text.c_str()), reinterpret_cast<LPCWSTR>(text.c_str())) <= 0) ++at;
    }
    return Insert(static_cast<int>(at), std::move(text));
  }
  int Insert(int index, std::u16string text) {
    if (index < 0 || index > Count()) index = Count();
    items.insert(items.begin() + index, ListItem{std::move(text), 0, false});
    if (current >= index) ++current;
    return index;
  }
  // Remaining count, or -1 for a bad index.
  int Delete(int index) {
    if (!Valid(index)) return -1;
    items.erase(items.begin() + index);
    if (current == index) current = -1;
    else if (current > index) --current;
    return Count();
  }
  // What LB_GETTEXT and CB_GETLBTEXT answer: the text (or, for a list without strings, the item
  // data) copied to `out` when given, and its length; -1 for a bad index.
  int CopyText(int index, bool hasStrings, void* out) const {
    if (!Valid(index)) return -1;
    const auto& item = items[static_cast<size_t>(index)];
    if (!hasStrings) {
      if (out) *static_cast<ULONG_PTR*>(out) = item.data;
      return sizeof(ULONG_PTR);
    }
    if (out) {
      std::copy(item.text.begin(), item.text.end(), static_cast<char16_t*>(out));
      static_cast<char16_t*>(out)[item.text.size()] = 0;
    }
    return static_cast<int>(item.text.size());
  }
  int TextLength(int index, bool hasStrings) const {
    if (!Valid(index)) return -1;
    return hasStrings ? static_cast<int>(items[static_cast<size_t>(index)].text.size()) : static_cast<int>(sizeof(ULONG_PTR));
  }
  // A list without strings searches its item data instead of text.
  int FindData(ULONG_PTR data) const {
    for (int i = 0; i < Count(); ++i)
      if (items[static_cast<size_t>(i)].data == data) return i;
    return -1;
  }
  // First item after `start` (wrapping; -1 searches from the top) whose text equals, or for
  // prefix searches begins with, `text`, ignoring case; -1 when none.
  int Find(int start, std::u16string_view text, bool exact) const {
    int n = Count();
    if (n == 0) return -1;
    if (start < -1 || start >= n) start = -1;
    for (int k = 1; k <= n; ++k) {
      int i = (start + k) % n;
      const auto& t = items[static_cast<size_t>(i)].text;
      if (exact ? EqualsNoCase(t, text) : (t.size() >= text.size() && EqualsNoCase(std::u16string_view(t).substr(0, text.size()), text)))
        return i;
    }
    return -1;
  }
};

}  // namespace winplat::user
