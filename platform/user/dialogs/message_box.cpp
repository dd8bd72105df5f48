// Message boxes and beeps. Headless: a box is recorded and answered at once, by the answer a
// test queued or else by its default button.
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>
#include <winplat/user/user_testing.h>
#include <winplat/user/user_window.h>

#include <deque>

using namespace winplat;
using namespace winplat::user;

namespace {

// State shared by the box and beep functions, guarded by UserLock. Answers queued by tests are
// used oldest first, one per box.
struct Records {
  std::vector<testing::MessageBoxRecord> boxes;
  std::deque<int> answers;
  std::vector<UINT> beeps;
};

Records& R() {
  static Records r;
  return r;
}

// Buttons in left-to-right order, indexed by the default-button field. Any other type gets OK
// alone.
std::vector<int> Buttons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {IDOK};
  }
}

int Ask(HWND owner, std::u16string text, std::u16string caption, UINT type) {
  // Fails before anything is recorded or any queued answer is used.
  if (owner && !FindWindowObject(owner)) return 0;
  if ((type & MB_TYPEMASK) > MB_CANCELTRYCONTINUE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto buttons = Buttons(type);
  // MB_DEFBUTTON2 (0x100) gives index 1, IDNO for MB_YESNO. MB_DEFBUTTON3 on MB_YESNO gives index
  // 2, which is out of range, so the answer falls back to IDYES.
  size_t def = (type & MB_DEFMASK) >> 8;
  int answer = def < buttons.size() ? buttons[def] : buttons.front();
  std::lock_guard lock(UserLock());
  // A queued answer replaces the default even if it is not one of this box's buttons.
  if (!R().answers.empty()) {
    answer = R().answers.front();
    R().answers.pop_front();
  }
  R().boxes.push_back(testing::MessageBoxRecord{owner, std::move(text), std::move(caption), type, answer});
  return answer;
}

}  // namespace

namespace winplat::user::testing {
std::vector<MessageBoxRecord> MessageBoxes() {
  std::lock_guard lock(UserLock());
  return R().boxes;
}
void QueueMessageBoxAnswer(int answer) {
  std::lock_guard lock(UserLock());
  R().answers.push_back(answer);
}
std::vector<UINT> Beeps() {
  std::lock_guard lock(UserLock());
  return R().beeps;
}
// Also clears the open-file records, so one call resets all user dialog state.
void ClearRecords() {
  std::lock_guard lock(UserLock());
  R() = Records{};
  ClearOpenFileRecords();
}
}  // namespace winplat::user::testing

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  // A missing caption reads "Error", as Windows shows it.
  return Ask(owner, std::u16string(WideView(text)), caption ? std::u16string(WideView(caption)) : u"Error", type);
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return Ask(owner, AnsiToWide(text), caption ? AnsiToWide(caption) : u"Error", type);
}

// Records the sound type and always reports success.
BOOL WINAPI MessageBeep(UINT type) {
  std::lock_guard lock(UserLock());
  R().beeps.push_back(type);
  return TRUE;
}
