// The installer's shared state: the wizard's choices, the OS class, the job the install
// thread runs and the progress it reports.
#pragma once

#include "install_undo.h"

#include <afxwin.h>
#include <win/windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace install {

constexpr char kModelName[] = "Hadrel RV4400";
constexpr char kLanguageMonitor[] = "Hadrel RV4400 Language Monitor";
constexpr UINT WM_INSTALLPROGRESS = WM_USER + 1;
constexpr UINT WM_PRINTERFOUND = WM_USER + 3;

// Longest texts the wizard takes.
constexpr size_t kPrinterNameMax = 32;
constexpr size_t kShareNameMax = 12;
constexpr size_t kPortNameMax = 87;

struct WizardState {
  bool modelPrintersExist = false;
  std::string printerName;
  bool makeDefault = true;
  bool shared = false;
  std::string shareName;
  int connection = 0;  // 0 USB, 1 parallel, 2 network, 3 shared through another computer
  std::string portName;
  bool renameNeeded = false;
  // The user agreed to replace the printer (of any driver) that has this name; it is deleted
  // when the registration starts, so a cancel before that leaves it in place.
  bool replacePrinter = false;
  std::atomic<bool> installSucceeded{false};
};
WizardState& Wizard();

// 1: 95/98, 2: NT 4, 3: 2000/XP, 4: Vista, -1: anything else.
int GetOsClass();

// What the install thread works on. Progress goes to the notify window as posted
// WM_INSTALLPROGRESS messages; a headless run names an observer instead (or as well).
struct InstallJob : CObject {
  HWND notify = nullptr;
  int osClass = -1;
  std::function<void(WPARAM, LPARAM)> observer;
  HANDLE pauseEvent = nullptr;   // set by the page to hold the thread at its next checkpoint
  HANDLE resumeEvent = nullptr;  // set to let it go on
  HANDLE stopEvent = nullptr;    // set when the USB wait is cancelled: its worker ends
  HANDLE usbEvent = nullptr;     // set by the USB-wait thread or the cancel
  InstallUndo added;             // what this run added, taken away again when it fails
  // The full target path of the last file copied, read by the progress page.
  std::string LastCopiedPath() const;
  void SetLastCopiedPath(const std::string& path);

 private:
  mutable std::mutex lock_;
  std::string lastCopiedPath_;
};

void Post(InstallJob& job, WPARAM code, LPARAM argument);
// Holds the thread while the page has asked for a pause, until it is told to go on.
void Checkpoint(InstallJob& job);

}  // namespace install
