// ShowResMessageBox and GetDlgItemIntClamped, the small helpers every page uses.
#include "rv442ui.h"

namespace {

WCHAR MessageCaption[MESSAGE_CAPTION_CHARS];
WCHAR MessageText[MESSAGE_TEXT_CHARS];

}  // namespace

int ShowResMessageBox(HWND owner, HMODULE module, UINT captionId, UINT textId, UINT style) {
  // Both buffers are emptied first, so a string id that fails to load shows as empty text and not
  // as the previous message; the two buffers are shared by every call.
  MessageCaption[0] = MessageText[0] = 0;
  LoadStringW(module, captionId, MessageCaption, MESSAGE_CAPTION_CHARS);
  LoadStringW(module, textId, MessageText, MESSAGE_TEXT_CHARS);
  return MessageBoxW(owner, MessageText, MessageCaption, style);
}

int GetDlgItemIntClamped(HWND dialog, int id, int minimum, int maximum) {
  int value = static_cast<int>(GetDlgItemInt(dialog, id, nullptr, TRUE));
  // GetDlgItemInt gives 0 for text it cannot parse, and that 0 is then clamped like any other
  // value.
  if (value >= minimum && value <= maximum) return value;
  value = value < minimum ? minimum : maximum;
  // The clamped value is written back so the control shows the value in use; with 25..400, an
  // entry of 500 becomes 400.
  SetDlgItemInt(dialog, id, static_cast<UINT>(value), FALSE);
  return value;
}
