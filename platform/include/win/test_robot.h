// The test robot: acts on a window as a person at the keyboard and mouse would, with the
// messages and notifications that causes, and answers the boxes the program puts up.
// When the window belongs to the robot's own thread, the robot delivers the input itself
// (through the dialog manager for dialogs); for another thread's window it waits until that
// thread has taken the input and is idle again.
#pragma once

#include <win/user.h>
#include <winplat/user/user_testing.h>

#include <functional>
#include <string>
#include <string_view>

namespace win::test {

class Robot {
 public:
  explicit Robot(HWND window = nullptr) : window_(window) {}
  void SetWindow(HWND window) { window_ = window; }
  HWND Window() const { return window_; }
  HWND Item(int id) const;

  // Mouse press and release in the middle of the control. False for a missing, hidden or
  // disabled control (which takes no mouse input).
  bool Click(int id);
  // A mouse press and release at a point of the control's client area.
  bool ClickAt(int id, POINT at);
  // Characters typed into the window with the keyboard focus.
  bool Type(std::u16string_view text);
  // The mouse, as a person moves and presses it: at (x, y) of the control's client area (the
  // window's own for id 0). Input goes to the window holding the capture, as Windows sends it.
  bool MoveMouse(int id, int x, int y);
  bool PressMouse(int id);
  bool ReleaseMouse(int id);
  // Presses the window's own client area at (x, y), moves the mouse by (dx, dy), releases.
  bool Drag(int x, int y, int dx, int dy);
  // Chooses the item with this text (any case) in a combo or list box, as a user does.
  bool Select(int id, std::u16string_view text);
  bool PressKey(UINT vk);
  bool PressEnter() { return PressKey(VK_RETURN); }
  bool PressEscape() { return PressKey(VK_ESCAPE); }
  bool PressTab(bool shift = false);
  // A key pressed while a modifier (VK_CONTROL, VK_SHIFT, VK_MENU) is held down.
  bool PressChord(UINT modifier, UINT vk);
  // A scroll bar's arrows, track and thumb (SB_* code; pos for the thumb codes).
  bool Scroll(int id, UINT code, int pos = 0);
  // An up-down control's up or down arrow.
  bool Spin(int id, bool up);

  // The command the next popup menu chooses (0: it is dismissed).
  void AnswerNextMenu(UINT command) { winplat::user::testing::QueueMenuChoice(command); }
  // Message boxes: the next answers, and what was asked so far.
  void AnswerNextMessageBox(int answer) { winplat::user::testing::QueueMessageBoxAnswer(answer); }
  std::vector<winplat::user::testing::MessageBoxRecord> MessageBoxes() const {
    return winplat::user::testing::MessageBoxes();
  }
  // File-open dialogs: the name the next one is given (relative to the folder it opens in),
  // or Cancel; and the dialogs shown so far.
  void AnswerNextOpenFile(std::u16string_view typedName) {
    winplat::user::testing::QueueOpenFileAnswer(std::u16string(typedName));
  }
  void CancelNextOpenFile() { winplat::user::testing::QueueOpenFileAnswer(std::u16string()); }
  std::vector<winplat::user::testing::OpenFileRecord> OpenFileDialogs() const {
    return winplat::user::testing::OpenFileDialogs();
  }
  // Runs on the dialog's thread once the next modal dialog is up; the robot given to the
  // script acts on that dialog.
  void OnNextDialog(std::function<void(Robot&)> script);

  // Property sheets, the robot's window being the sheet: the page shown, a click on a tab.
  HWND SheetPage() const;
  bool SelectTab(int index);
  // Help as a person asks for it: F1 on the control with the focus, and the caption's "?"
  // followed by a click on a control (of the page shown, for a sheet). Both send WM_HELP.
  bool PressF1();
  bool ContextHelp(int id);

  // Moves the driven clock on (timers fire) and delivers what became due.
  void Advance(DWORD ms);
  // Delivers the input and messages waiting for the window's thread.
  void Pump();
  bool Render(winplat::user::testing::Image* out) const;

 private:
  HWND Focus() const;
  bool Post(HWND target, UINT msg, WPARAM wParam, LPARAM lParam);
  // A mouse message at a screen point, to the capture window or else to `under`.
  bool PostMouse(HWND under, UINT msg, WPARAM keys, POINT screen);
  HWND window_;
};

}  // namespace win::test
