// Windows across processes. Each top-level window is a file run/windows/<process>.<id>.win
// holding its class, title, thread and style; each process has run/windows/<process>.mail,
// to which other processes append what they post or send, one line each, under an flock:
//   <window id> <msg> <wParam> <lParam>                        a posted message
//   <window id> <msg> <wParam> <lParam> S <token> <process>    a send; the answer comes back
//   <window id> <command> <arg> 0 C <token> <process>          a command (ShowWindow, ...)
//   0 0 0 <result> R <token>                                   the answer to a send
#include <winplat/machine/machine.h>
#include <winplat/process/process_registry.h>
#include <winplat/text/text.h>
#include <winplat/user/user_remote.h>

#include <winplat/machine/clock.h>
#include <winplat/user/user_window.h>

#include <win/sync.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace winplat;
using namespace winplat::user;
namespace fs = std::filesystem;

namespace {

// Set once this process registers a top-level window or asks another process something; until then
// MailboxHasMail returns at once without touching the file system.
std::atomic<bool> g_haveWindows{false};

fs::path Dir() { return Machine().RunDir() / "windows"; }

fs::path MailOf(const std::string& processKey) { return Dir() / (processKey + ".mail"); }

// The entry has four lines in the order ReadRemote reads them: class, title, thread id, style.
void WriteEntry(const Window& w) {
  std::error_code ec;
  fs::create_directories(Dir(), ec);
  fs::path tmp = w.registryFile + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << ToUtf8(w.cls->name) << '\n' << ToUtf8(w.text) << '\n' << w.tid << '\n' << w.style << '\n';
  }
  // Writing a .tmp file and renaming it over the entry lets a reader see the whole old entry or
  // the whole new one, never half of one. File errors are kept in ec and not reported.
  fs::rename(tmp, w.registryFile, ec);
}

// Appends or takes the whole mailbox under its lock.
bool WithLockedFile(const fs::path& file, int flags, const std::function<void(int)>& body) {
  // The flags decide creation: AppendLine creates a missing mailbox, while DrainMailbox opens
  // O_RDWR only and gets false when there is none.
  int fd = ::open(file.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX) != 0) {
    ::close(fd);
    return false;
  }
  // The exclusive lock is held for the whole body, so an append from another process cannot land
  // between DrainMailbox's read and its truncate.
  body(fd);
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return true;
}

// Builds the same <process>.<id>.win name that RegisterTopLevel gives the window in its own
// process.
fs::path EntryOf(const RemoteWindow& w) { return Dir() / (w.processKey + "." + std::to_string(w.remoteId) + ".win"); }

// Answers to this process's sends, by token, as its mailbox brings them; only the sends
// still waiting take theirs.
std::mutex g_replyLock;
// An empty optional marks a send still waiting; DrainMailbox fills it in. A token with no entry
// has nobody waiting for it.
std::map<uint64_t, std::optional<LRESULT>>& Replies() {
  static std::map<uint64_t, std::optional<LRESULT>> m;
  return m;
}
// Tokens start at 1 and only grow within this process; together with the process key in each line
// they route every answer to the send that asked for it.
std::atomic<uint64_t> g_nextToken{1};

bool AppendLine(const std::string& processKey, const std::string& line) {
  return WithLockedFile(MailOf(processKey), O_WRONLY | O_CREAT | O_APPEND, [&](int fd) {
    ssize_t n = ::write(fd, line.data(), line.size());
    (void)n;
  });
}

// This process's files go with it; a process that died leaves its files to the next sweep.
void RemoveOwnFiles() {
  std::error_code ec;
  fs::remove(MailOf(ProcessKey()), ec);
}
std::once_flag g_cleanupOnce;
void CleanUpAtExit() {
  // call_once registers the atexit handler a single time however many windows or sends call this.
  std::call_once(g_cleanupOnce, [] { std::atexit(RemoveOwnFiles); });
}

// Removes the entries and mailboxes of processes that are gone.
void SweepDead() {
  std::error_code ec;
  std::string me = ProcessKey();
  // Entry names are <key>.<id>.win, so the key runs up to the last dot of the stem. For example,
  // "1234.7.win" gives key "1234". This process's own files are never removed here.
  for (const auto& e : fs::directory_iterator(Dir(), ec)) {
    std::string name = e.path().filename().string();
    std::string key;
    if (name.ends_with(".mail")) {
      key = name.substr(0, name.size() - 5);
    } else if (name.ends_with(".win")) {
      std::string stem = name.substr(0, name.size() - 4);
      size_t dot = stem.rfind('.');
      if (dot == std::string::npos) continue;
      key = stem.substr(0, dot);
    } else {
      continue;
    }
    if (key != me && !ProcessKeyAlive(key)) fs::remove(e.path(), ec);
  }
}

}  // namespace

namespace winplat::user {

void RegisterTopLevel(Window& w) {
  // The handle id in the name is the window id that other processes write into mail lines, and
  // DrainMailbox turns it back into this process's handle.
  w.registryFile = (Dir() / (ProcessKey() + "." + std::to_string(HandleId(w.hwnd)) + ".win")).string();
  WriteEntry(w);
  g_haveWindows = true;
  CleanUpAtExit();
}

void UpdateTopLevel(const Window& w) {
  // Children and windows that were never registered have an empty registryFile and are skipped.
  if (!w.registryFile.empty()) WriteEntry(w);
}

void UnregisterTopLevel(Window& w) {
  if (w.registryFile.empty()) return;
  std::error_code ec;
  fs::remove(w.registryFile, ec);
  // Clearing the name makes a second call a no-op and stops UpdateTopLevel from writing the
  // removed entry again.
  w.registryFile.clear();
}

// Dead processes are swept first. The first entry that passes both filters wins, in directory
// order; a null filter matches anything, and this process's own windows are skipped because
// FindWindowW has already searched them.
HWND FindRemoteTopLevel(const std::u16string* className, const std::u16string* title) {
  std::error_code ec;
  std::string me = ProcessKey();
  SweepDead();
  for (const auto& e : fs::directory_iterator(Dir(), ec)) {
    std::string name = e.path().filename().string();
    // Names shorter than five characters cannot be <key>.<id>.win.
    if (name.size() < 5 || name.substr(name.size() - 4) != ".win") continue;
    std::string stem = name.substr(0, name.size() - 4);
    size_t dot = stem.rfind('.');
    if (dot == std::string::npos) continue;
    std::string key = stem.substr(0, dot);
    if (key == me || !ProcessKeyAlive(key)) continue;
    std::ifstream f(e.path(), std::ios::binary);
    std::string cls, text;
    std::getline(f, cls);
    std::getline(f, text);
    // Both the class and the title match whatever their case, as Windows matches them.
    if (className && !EqualsNoCase(FromUtf8(cls), *className)) continue;
    if (title && !EqualsNoCase(FromUtf8(text), *title)) continue;
    // The remote id is the number after the last dot of the stem.
    DWORD id = static_cast<DWORD>(std::strtoul(stem.c_str() + dot + 1, nullptr, 10));
    // One local handle per remote window, so repeated look-ups compare equal.
    for (uint32_t h : HandleTable::Instance().Ids(HandleKind::Window)) {
      auto r = std::dynamic_pointer_cast<RemoteWindow>(HandleTable::Instance().Find(h, HandleKind::Window));
      if (r && r->processKey == key && r->remoteId == id) return MakeHandle<HWND>(h);
    }
    auto r = std::make_shared<RemoteWindow>();
    r->processKey = key;
    r->remoteId = id;
    return AddHandle<HWND>(r);
  }
  return nullptr;
}

bool RemoteAlive(const RemoteWindow& w) {
  std::error_code ec;
  // Both conditions are needed: the process may live on after destroying the window, which removes
  // the entry.
  return ProcessKeyAlive(w.processKey) && fs::exists(EntryOf(w), ec);
}

bool ReadRemote(const RemoteWindow& w, RemoteInfo* out) {
  if (!RemoteAlive(w)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  std::ifstream f(EntryOf(w), std::ios::binary);
  std::string cls, text, tid, style;
  // Only the class and title lines are required; a missing thread or style line parses as 0.
  if (!std::getline(f, cls) || !std::getline(f, text)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  std::getline(f, tid);
  std::getline(f, style);
  out->className = FromUtf8(cls);
  out->title = FromUtf8(text);
  // The pid is read from the leading decimal digits of the process key.
  out->pid = static_cast<DWORD>(std::strtoul(w.processKey.c_str(), nullptr, 10));
  out->tid = static_cast<DWORD>(std::strtoul(tid.c_str(), nullptr, 10));
  out->style = static_cast<DWORD>(std::strtoul(style.c_str(), nullptr, 10));
  return true;
}

bool PostRemote(const RemoteWindow& w, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!RemoteAlive(w)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  // lParam is written as signed so that negative values round-trip through the %lld in
  // DrainMailbox.
  std::string line = std::to_string(w.remoteId) + " " + std::to_string(msg) + " " + std::to_string(wParam) + " " +
                     std::to_string(static_cast<long long>(lParam)) + "\n";
  bool ok = AppendLine(w.processKey, line);
  if (!ok) SetLastError(ERROR_ACCESS_DENIED);
  else CleanUpAtExit();
  return ok;
}

namespace {

// Sends a line that wants an answer and waits for it in real time: the other process does
// not run on this one's clock.
bool AskRemote(const RemoteWindow& w, UINT what, WPARAM wParam, LPARAM lParam, char kind, DWORD timeoutMs, LRESULT* result) {
  if (!RemoteAlive(w)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  // The reply slot exists before the line is written, so an answer that arrives at once finds it.
  // Forget erases the slot on every return path, so a later answer is dropped.
  uint64_t token = g_nextToken++;
  {
    std::lock_guard g(g_replyLock);
    Replies()[token];
  }
  struct Forget {
    uint64_t token;
    ~Forget() {
      std::lock_guard g(g_replyLock);
      Replies().erase(token);
    }
  } forget{token};
  std::string line = std::to_string(w.remoteId) + " " + std::to_string(what) + " " + std::to_string(wParam) + " " +
                     std::to_string(static_cast<long long>(lParam)) + " " + kind + " " + std::to_string(token) + " " +
                     ProcessKey() + "\n";
  g_haveWindows = true;  // the answer comes through this process's mailbox
  CleanUpAtExit();
  if (!AppendLine(w.processKey, line)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // INFINITE maps to the latest time point, so late never becomes true and only an answer or the
  // target's death ends the wait.
  auto until = timeoutMs == INFINITE ? std::chrono::steady_clock::time_point::max()
                                     : std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    bool answered = false, gone = false, late = false;
    {
      std::unique_lock lock(UserLock());
      auto& me = CurrentQueueLocked();
      // Besides the answer, the wait also ends for sends queued to this thread or mail in this
      // process's mailbox. Those are handled below before waiting again, so two processes that
      // send to each other at once each still serve the other.
      ClockWaitFor(
          lock, kNoDeadline, ClockDeadline::Due,
          [&] {
            {
              std::lock_guard g(g_replyLock);
              answered = Replies()[token].has_value();
            }
            // Death is checked only when no answer has come, so an answer written just before the
            // target exits still counts.
            gone = !answered && !RemoteAlive(w);
            late = std::chrono::steady_clock::now() >= until;
            return answered || gone || late || !me.sent.empty() || MailboxHasMail();
          },
          std::chrono::milliseconds(2));
    }
    if (answered) {
      std::lock_guard g(g_replyLock);
      // The result pointer may be null when the caller wants only success or failure.
      if (result) *result = *Replies()[token];
      return true;
    }
    if (gone || late) {
      SetLastError(gone ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TIMEOUT);
      return false;
    }
    DrainMailbox();
    ProcessIncomingSends();
  }
}

}  // namespace

bool SendRemote(const RemoteWindow& w, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result) {
  return AskRemote(w, msg, wParam, lParam, 'S', timeoutMs, result);
}

bool CommandRemote(const RemoteWindow& w, RemoteCommand command, WPARAM arg, DWORD timeoutMs, LRESULT* result) {
  // A command travels in the message field, its argument as wParam and lParam as 0; the 'C' kind
  // tells DrainMailbox to run it rather than deliver it.
  return AskRemote(w, static_cast<UINT>(command), arg, 0, 'C', timeoutMs, result);
}

bool MailboxHasMail() {
  if (!g_haveWindows) return false;
  struct stat st;
  // A mailbox of nonzero size means at least one line is waiting; DrainMailbox truncates it to
  // zero after reading.
  return ::stat(MailOf(ProcessKey()).c_str(), &st) == 0 && st.st_size > 0;
}

void DrainMailbox() {
  if (!MailboxHasMail()) return;
  std::string data;
  WithLockedFile(MailOf(ProcessKey()), O_RDWR, [&](int fd) {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) data.append(buf, static_cast<size_t>(n));
    // If the truncate fails, nothing read is handled, so the lines stay in the file for the next
    // drain instead of being handled twice.
    if (::ftruncate(fd, 0) != 0) data.clear();
  });
  std::istringstream in(data);
  std::string line;
  bool replied = false;
  while (std::getline(in, line)) {
    unsigned long id = 0, msg = 0;
    unsigned long long wp = 0, token = 0;
    long long lp = 0;
    char kind = 'P';
    char sender[128] = {0};
    // The field count tells the kind of line: 4 for a post, 6 for an answer (0 0 0 result R
    // token), and 7 for a send or command with its sender. Any other count is skipped.
    int n = std::sscanf(line.c_str(), "%lu %lu %llu %lld %c %llu %127s", &id, &msg, &wp, &lp, &kind, &token, sender);
    if (n != 4 && n != 6 && n != 7) continue;
    if (n == 4) kind = 'P';
    if (kind == 'R') {
      std::lock_guard g(g_replyLock);
      // An answer nobody waits for any more (its send timed out) is dropped.
      auto it = Replies().find(token);
      if (it != Replies().end()) it->second = static_cast<LRESULT>(lp);
      // replied is set even for a dropped answer; a single ClockNotify after the loop wakes the
      // waiting senders.
      replied = true;
      continue;
    }
    // The id is this process's own handle id, as written by RegisterTopLevel.
    HWND hwnd = MakeHandle<HWND>(static_cast<uint32_t>(id));
    auto w = std::dynamic_pointer_cast<Window>(HandleTable::Instance().FindAny(static_cast<uint32_t>(id)));
    std::string from = sender;
    auto answer = [from, token](LRESULT r) {
      AppendLine(from, "0 0 0 " + std::to_string(static_cast<long long>(r)) + " R " + std::to_string(token) + "\n");
    };
    if (!w) {
      // A send to a window that no longer exists is answered with 0 at once, so the sender does
      // not wait until its timeout.
      if (kind != 'P' && n == 7) answer(0);
      continue;
    }
    if (kind == 'P') {
      // Posts go to the queue of the thread that owns the window, with time and point left zero.
      PostToThread(w->tid, MSG{hwnd, static_cast<UINT>(msg), static_cast<WPARAM>(wp), static_cast<LPARAM>(lp), 0, {}});
      continue;
    }
    // A six-field line that is not an answer has no sender to reply to and is skipped.
    if (n != 7) continue;
    auto s = std::make_shared<SentMessage>();
    s->hwnd = hwnd;
    s->msg = static_cast<UINT>(msg);
    s->wParam = static_cast<WPARAM>(wp);
    s->lParam = static_cast<LPARAM>(lp);
    // The reply writes an answer line into the sender's mailbox, keyed by the sender's token.
    s->reply = answer;
    if (kind == 'C') {
      auto command = static_cast<RemoteCommand>(msg);
      WPARAM arg = static_cast<WPARAM>(wp);
      // The action calls ShowWindow or SetForegroundWindow on the window; any other command number
      // yields 0.
      s->action = [hwnd, command, arg]() -> LRESULT {
        switch (command) {
          case RemoteCommand::Show: return ShowWindow(hwnd, static_cast<int>(arg));
          case RemoteCommand::SetForeground: return SetForegroundWindow(hwnd);
        }
        return 0;
      };
    }
    auto q = QueueOf(w->tid);
    if (!q) {
      // A thread with no queue cannot run the message, so the sender gets 0 instead of a timeout.
      answer(0);
      continue;
    }
    {
      std::lock_guard lock(UserLock());
      // The push is made under UserLock because AskRemote's wait reads the sent list under the
      // same lock; ClockNotify then wakes the thread.
      q->sent.push_back(s);
    }
    ClockNotify();
  }
  if (replied) ClockNotify();
}

}  // namespace winplat::user
