// What tests and the test robot see of the window layer: message boxes and beeps as they were
// asked for, the answers waiting for the next boxes, modal dialogs as they start, and a
// top-level window rendered with its children.
#pragma once

#include <win/user.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace winplat::user::testing {

struct MessageBoxRecord {
  HWND owner = nullptr;
  std::u16string text;
  std::u16string caption;
  UINT type = 0;
  int answer = 0;
};
std::vector<MessageBoxRecord> MessageBoxes();
// The answer the next message box gives (queued in order); without one a box gives its
// default button.
void QueueMessageBoxAnswer(int answer);
std::vector<UINT> Beeps();
void ClearRecords();

// The file-open dialog: the names the next dialogs are given, as a person types them into the
// file-name box (queued in order; an empty name presses Cancel, and so does a dialog left with
// no name to take), and the dialogs shown so far. ClearRecords clears both.
struct OpenFileRecord {
  HWND owner = nullptr;
  std::u16string title;
  std::vector<std::pair<std::u16string, std::u16string>> filters;  // description, pattern
  DWORD filterIndex = 0;
  DWORD flags = 0;
  std::u16string folder;                // where the dialog opened
  std::vector<std::u16string> refused;  // names its options did not take
  std::u16string chosen;                // the full path returned; empty when cancelled
};
void QueueOpenFileAnswer(std::u16string typedName);
std::vector<OpenFileRecord> OpenFileDialogs();
void ClearOpenFileRecords();

// Popup menus: the command the next TrackPopupMenu chooses (queued in order; 0 dismisses
// the menu), and the menus tracked so far with the commands they offered.
void QueueMenuChoice(UINT command);
struct MenuRecord {
  HWND owner = nullptr;
  std::vector<UINT> commands;  // enabled items, in order, submenus flattened
  UINT chosen = 0;
};
std::vector<MenuRecord> TrackedMenus();

// Called on the dialog's thread once a modal dialog is shown and about to wait for input.
// Scripts run in the order queued, one per dialog.
void QueueModalScript(std::function<void(HWND dialog)> script);
size_t PendingModalScripts();

// The window's pixels after a full repaint of it and its children: 0x00RRGGBB, top-down.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};
bool RenderWindow(HWND topLevel, Image* out);

}  // namespace winplat::user::testing
