// Named events, mutexes and semaphores are machine-wide: each name is a small state file
// under run/objects, read and written under an flock, so every process of the machine sees
// one object. A name exists while some live process holds a handle to it; holders and mutex
// owners are recorded as process (and thread) keys, so what a dead process held is let go.
#pragma once

#include <win/base.h>
#include <winplat/sync/waitable.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace winplat {

struct NamedState {
  std::string type;                 // "event", "mutex", "semaphore"
  std::map<std::string, long> refs;  // process key -> handles it holds
  std::string owner;                // mutex: thread key of the owner
  long count = 0;                   // mutex recursion, semaphore count
  long maximum = 0;                 // semaphore
  bool manualReset = false;         // event
  bool signaled = false;            // event
  uint64_t pulses = 0;              // event: PulseEvent calls so far
  bool pulseTaken = true;           // auto-reset event: the last pulse released a waiter

  bool Exists() const { return !refs.empty(); }
};

// One state file, open and locked for as long as this lives.
class NamedStateFile {
 public:
  NamedStateFile() = default;
  NamedStateFile(const NamedStateFile&) = delete;
  NamedStateFile& operator=(const NamedStateFile&) = delete;
  ~NamedStateFile();
  // Opens (creating) and locks the file, reads it and drops holders that died.
  bool Open(const std::filesystem::path& file);
  void Save();

  NamedState state;

 private:
  int fd_ = -1;
  std::string loaded_;
};

// The state file of a name; nullopt with ERROR_FILENAME_EXCED_RANGE for an over-long one.
std::optional<std::filesystem::path> NamedObjectPath(std::u16string_view name);

// Creates or opens a name for one handle of this process. `init` sets up a new object's
// state; `type` must match an existing one (else ERROR_INVALID_HANDLE). Sets *existed.
bool CreateNamed(const std::filesystem::path& file, const char* type, bool* existed,
                 const std::function<void(NamedState&)>& init);
// Opens an existing name: ERROR_FILE_NOT_FOUND when none, ERROR_INVALID_HANDLE for another type.
bool OpenNamed(const std::filesystem::path& file, const char* type);

// Base of the named kinds: holds one reference to the name and polls its state.
class NamedLink {
 public:
  explicit NamedLink(std::filesystem::path file) : file_(std::move(file)) {}
  NamedLink(const NamedLink&) = delete;
  NamedLink& operator=(const NamedLink&) = delete;
  ~NamedLink();  // gives the handle's reference back

  const std::filesystem::path& File() const { return file_; }
  bool Begin();
  void End();
  NamedState& State() { return open_->state; }

 private:
  std::filesystem::path file_;
  std::optional<NamedStateFile> open_;
};

// The calling thread's key for mutex ownership.
std::string CurrentThreadKey();
std::string ThreadKeyOf(const ThreadRecord& thread);

}  // namespace winplat
