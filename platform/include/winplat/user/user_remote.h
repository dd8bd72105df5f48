// Top-level windows seen across the processes of one machine: each registers a small file
// under run/windows, and each process has a mailbox file there that other processes append
// posted messages to.
#pragma once

#include <winplat/user/user_window.h>

namespace winplat::user {

void RegisterTopLevel(Window& w);
void UpdateTopLevel(const Window& w);  // after a title change
void UnregisterTopLevel(Window& w);
// A window of another process matching the class and title (either may be null).
HWND FindRemoteTopLevel(const std::u16string* className, const std::u16string* title);
bool RemoteAlive(const RemoteWindow& w);
bool PostRemote(const RemoteWindow& w, UINT msg, WPARAM wParam, LPARAM lParam);

// What the window's entry says of it.
struct RemoteInfo {
  std::u16string className;
  std::u16string title;
  DWORD pid = 0;
  DWORD tid = 0;
  DWORD style = 0;
};
bool ReadRemote(const RemoteWindow& w, RemoteInfo* out);

// Commands another process's window runs on its own thread.
enum class RemoteCommand : UINT { Show = 1, SetForeground = 2 };
// Sends to another process's window and waits for the answer, at most `timeoutMs` of real
// time (INFINITE: until it answers or its process ends). False with ERROR_TIMEOUT or
// ERROR_INVALID_WINDOW_HANDLE. Sends to this thread's windows are handled while waiting.
bool SendRemote(const RemoteWindow& w, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result);
bool CommandRemote(const RemoteWindow& w, RemoteCommand command, WPARAM arg, DWORD timeoutMs, LRESULT* result);
// How long ShowWindow and SetForegroundWindow wait for another process's window.
inline constexpr DWORD kRemoteCommandTimeoutMs = 5000;
// Moves messages other processes posted to this one into the owner threads' queues.
void DrainMailbox();
// Cheap check (one stat) whether other processes posted something; any lock may be held.
bool MailboxHasMail();

}  // namespace winplat::user
