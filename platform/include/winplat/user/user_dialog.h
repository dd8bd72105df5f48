// Dialog templates (DLGTEMPLATE and DLGTEMPLATEEX) read into plain records, with every
// field checked against the template's size.
#pragma once

#include <win/user.h>

#include <optional>
#include <string>
#include <vector>

namespace winplat::user {

struct NameOrOrdinal {
  bool isOrdinal = false;
  WORD ordinal = 0;
  std::u16string name;
  bool Empty() const { return !isOrdinal && name.empty(); }
};

struct DialogItem {
  DWORD helpId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  NameOrOrdinal windowClass;
  NameOrOrdinal title;
  std::vector<BYTE> creationData;
};

struct DialogLayout {
  bool extended = false;
  DWORD helpId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu;
  NameOrOrdinal windowClass;
  std::u16string title;
  bool hasFont = false;
  WORD pointSize = 8;
  WORD weight = FW_NORMAL_RV;
  bool italic = false;
  BYTE charSet = 1;
  std::u16string typeface;
  std::vector<DialogItem> items;
  static constexpr WORD FW_NORMAL_RV = 400;
};

// Null for a template that is cut short or malformed (the last error says why).
std::optional<DialogLayout> ParseDialogTemplate(const BYTE* data, size_t size);

}  // namespace winplat::user
