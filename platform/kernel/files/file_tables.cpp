/*
 * Keeps the machine's file tables as tab-separated text files under root/run, one file per row
 * type, guarded by an flock on run/files.lock and by a process-wide recursive mutex. A Tables
 * constructor takes both locks and pushes a State onto this thread's chain, while a nested Tables
 * for the same root reuses that State. Each accessor loads its table on first use through Codec,
 * drops unparsable rows and rows whose owner process has ended, and marks the table dirty when it
 * drops any. Callers flag edits with Touch, and the outermost destructor writes each dirty table
 * back before releasing the flock and the mutex.
 */
#include "file_tables.h"

#include <winplat/process/process_registry.h>

#include <win/error.h>
#include <winplat/files/host_files.h>
#include <winplat/machine/machine.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace winplat::files {
namespace {

// Start time of a process in clock ticks since boot, 0 when it is gone.
// An ended process (a zombie not yet reaped included) holds nothing, as on Windows.
uint64_t StartTime(int pid) { return ProcessStartTime(pid); }

// Backslash, tab and newline become two-character escapes, so a field never holds the tab that
// separates fields or the newline that ends a row; SplitLine reverses this. Example: a path with a
// real tab between x and y is stored as x, backslash, t, y.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

// Splits one row at unescaped tabs and undoes Escape. It starts with one empty field, so a line
// with k tabs yields k+1 fields. A backslash before any other character keeps that character, and
// a backslash as the last character is kept as it is.
std::vector<std::string> SplitLine(const std::string& line) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\t') fields.emplace_back();
    else if (c == '\\' && i + 1 < line.size()) {
      char n = line[++i];
      fields.back() += n == 't' ? '\t' : n == 'n' ? '\n' : n;
    } else fields.back() += c;
  }
  return fields;
}

// Parses a decimal field; text with no leading digits yields 0 rather than an error.
uint64_t Num(const std::string& s) { return std::strtoull(s.c_str(), nullptr, 10); }

// One table: its file name and how a row becomes fields and back.
template <class Row>
struct Codec;

template <>
struct Codec<OpenRow> {
  static constexpr const char* kName = "open_files";
  // Rows of this kind carry an owner, and Load drops a row once that owner is no longer alive.
  static constexpr bool kOwned = true;
  static std::vector<std::string> Out(const OpenRow& r) {
    return {std::to_string(r.owner.pid), std::to_string(r.owner.start), std::to_string(r.handle),
            std::to_string(r.id.dev),    std::to_string(r.id.ino),      std::to_string(r.access),
            std::to_string(r.share),     r.deleteOnClose ? "1" : "0",   r.path};
  }
  static bool In(const std::vector<std::string>& f, OpenRow& r) {
    if (f.size() != 9) return false;
    // Field order matches Out: pid, start, handle, dev, ino, access, share, flag, path; only the
    // text "1" reads as delete-on-close.
    r = {{static_cast<int>(Num(f[0])), Num(f[1])}, static_cast<uint32_t>(Num(f[2])), {Num(f[3]), Num(f[4])},
         static_cast<uint32_t>(Num(f[5])), static_cast<uint32_t>(Num(f[6])), f[7] == "1", f[8]};
    return true;
  }
};

template <>
struct Codec<DoomedRow> {
  static constexpr const char* kName = "doomed_files";
  // Load keeps these rows whatever process wrote them.
  static constexpr bool kOwned = false;
  static std::vector<std::string> Out(const DoomedRow& r) {
    return {std::to_string(r.id.dev), std::to_string(r.id.ino), r.path};
  }
  static bool In(const std::vector<std::string>& f, DoomedRow& r) {
    if (f.size() != 3) return false;
    r = {{Num(f[0]), Num(f[1])}, f[2]};
    return true;
  }
};

template <>
struct Codec<InUseRow> {
  static constexpr const char* kName = "files_in_use";
  static constexpr bool kOwned = true;
  static std::vector<std::string> Out(const InUseRow& r) {
    return {std::to_string(r.owner.pid), std::to_string(r.owner.start), std::to_string(r.count), r.path};
  }
  static bool In(const std::vector<std::string>& f, InUseRow& r) {
    if (f.size() != 4) return false;
    // Out writes count before path, so the aggregate takes f[3] then f[2] to follow InUseRow's
    // member order of owner, path, count.
    r = {{static_cast<int>(Num(f[0])), Num(f[1])}, f[3], static_cast<int>(Num(f[2]))};
    return true;
  }
};

template <>
struct Codec<CwdRow> {
  static constexpr const char* kName = "current_folders";
  static constexpr bool kOwned = true;
  static std::vector<std::string> Out(const CwdRow& r) {
    return {std::to_string(r.owner.pid), std::to_string(r.owner.start), r.path};
  }
  static bool In(const std::vector<std::string>& f, CwdRow& r) {
    if (f.size() != 3) return false;
    r = {{static_cast<int>(Num(f[0])), Num(f[1])}, f[2]};
    return true;
  }
};

template <>
struct Codec<AttrRow> {
  static constexpr const char* kName = "file_attributes";
  static constexpr bool kOwned = false;
  static std::vector<std::string> Out(const AttrRow& r) {
    return {std::to_string(r.attributes), std::to_string(r.id.dev), std::to_string(r.id.ino), r.path};
  }
  static bool In(const std::vector<std::string>& f, AttrRow& r) {
    if (f.size() != 4) return false;
    // The stored order is attributes, dev, ino, path; it is read back into AttrRow's member order
    // of path, id, attributes.
    r = {f[3], {Num(f[1]), Num(f[2])}, static_cast<uint32_t>(Num(f[0]))};
    return true;
  }
};

template <>
struct Codec<ShortRow> {
  static constexpr const char* kName = "short_names";
  static constexpr bool kOwned = false;
  static std::vector<std::string> Out(const ShortRow& r) { return {r.dir, r.leaf, r.shortName}; }
  static bool In(const std::vector<std::string>& f, ShortRow& r) {
    if (f.size() != 3) return false;
    r = {f[0], f[1], f[2]};
    return true;
  }
};

// loaded limits a table to one read per hold; dirty asks Save to write the rows back.
template <class Row>
struct Slot {
  bool loaded = false;
  bool dirty = false;
  std::vector<Row> rows;
};

// The file lock keeps processes apart; threads of this process queue on this mutex first,
// so a thread's nested holds share one lock and one load of the tables.
std::recursive_mutex g_processLock;
// The hold this thread has open, if any (plain pointer: nothing to destroy at thread exit).
thread_local Tables::State* t_active = nullptr;

}  // namespace

void RegisterStartFolder(Tables& tables);  // current_dir.cpp

// One hold of one machine's tables: its paths, the lock descriptor, a per-hold cache of pid
// liveness and one lazily loaded slot per table. States of different roots held by one thread
// chain through outer.
struct Tables::State {
  State* outer = nullptr;  // a hold of another machine that this one nests in
  std::filesystem::path root;
  std::filesystem::path run;
  int lockFd = -1;
  std::map<int, bool> alive;  // pids checked during this hold
  Slot<OpenRow> open;
  Slot<DoomedRow> doomed;
  Slot<InUseRow> inUse;
  Slot<CwdRow> cwd;
  Slot<AttrRow> attributes;
  Slot<ShortRow> shortNames;

  // Caches the answer per pid for the rest of the hold, so a table with many rows of one process
  // asks for the start time once. A start of 0 never matches, so such a row counts as dead unless
  // it is this process.
  bool IsAlive(const Owner& owner) {
    auto it = alive.find(owner.pid);
    if (it != alive.end()) return it->second;
    bool yes = owner == Self() || (owner.start != 0 && StartTime(owner.pid) == owner.start);
    alive[owner.pid] = yes;
    return yes;
  }

  template <class Row>
  std::vector<Row>& Load(Slot<Row>& slot) {
    // loaded is set before reading, so a missing or unreadable table file counts as loaded and
    // empty.
    if (slot.loaded) return slot.rows;
    slot.loaded = true;
    std::ifstream in(run / (std::string(Codec<Row>::kName) + ".tbl"), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      // Blank lines are skipped because Save pads with them after an in-place write.
      if (line.empty()) continue;
      Row row;
      if (!Codec<Row>::In(SplitLine(line), row)) {
        slot.dirty = true;  // a torn or foreign line is dropped on the next write
        continue;
      }
      if constexpr (Codec<Row>::kOwned) {
        if (!IsAlive(row.owner)) {
          slot.dirty = true;
          continue;
        }
      }
      slot.rows.push_back(std::move(row));
    }
    return slot.rows;
  }

  template <class Row>
  void Save(Slot<Row>& slot) {
    // Clean tables are never written. Without the file lock (lockFd -1) nothing is written at all,
    // so changes made in that hold end with it.
    if (!slot.dirty || lockFd < 0) return;
    std::string name = Codec<Row>::kName;
    std::string text;
    for (const Row& row : slot.rows) {
      auto fields = Codec<Row>::Out(row);
      // Fields are escaped and joined by tabs. Example: a CwdRow of pid 42, start 900 and path a/b
      // becomes 42, tab, 900, tab, a/b, newline.
      for (size_t i = 0; i < fields.size(); ++i) (text += i ? "\t" : "") += Escape(fields[i]);
      text += '\n';
    }
    // Under the lock: the table's spare may take the new rows in place.
    auto table = run / (name + ".tbl");
    // Success and every error other than ERROR_DISK_FULL end here; only a full disk falls through
    // to the in-place write.
    if (SwapFileWithBytes(table, run / (name + ".tmp"), text) != ERROR_DISK_FULL) return;
    // On a full disk the rows are written where the table lies, so a closed handle or a freed
    // library never stays on record. Blank lines pad the rows to the old length: one write
    // then leaves the old table or the new one, never rows of both.
    std::error_code ec;
    // Example: an old table of 120 bytes and new text of 80 bytes get 40 newlines appended, so the
    // write covers all 120 bytes and Load skips the padding. When the size cannot be read, no
    // padding is added.
    auto size = std::filesystem::file_size(table, ec);
    if (!ec && size > text.size()) text.append(size - text.size(), '\n');
    OverwriteFileInPlace(table, text);
  }

  void SaveAll() {
    Save(open);
    Save(doomed);
    Save(inUse);
    Save(cwd);
    Save(attributes);
    Save(shortNames);
  }
};

// The first call fixes this process's pid and start time. When getpid differs from the cached pid,
// the caller is a forked child, and each call then gives it its own pid and start time.
Owner Self() {
  static const Owner self = [] {
    Owner o;
    o.pid = static_cast<int>(getpid());
    o.start = StartTime(o.pid);
    return o;
  }();
  // A forked child is another process: its pid tells.
  if (self.pid != static_cast<int>(getpid())) return {static_cast<int>(getpid()), StartTime(getpid())};
  return self;
}

// This is the same test as State::IsAlive without the per-hold cache: this process, or a pid whose
// current start time equals the recorded nonzero one, so a reused pid does not revive an old row.
bool Alive(const Owner& owner) {
  if (owner == Self()) return true;
  return owner.start != 0 && StartTime(owner.pid) == owner.start;
}

// Returns nothing when stat fails, for example on a missing path. stat follows symlinks, so a link
// gets the identity of its target.
std::optional<FileId> IdOf(const std::filesystem::path& host) {
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return std::nullopt;
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

Tables::Tables() : Tables(Machine().root) {}

Tables::Tables(const std::filesystem::path& root) {
  // A hold on this thread for the same root, at any depth of the chain, shares its State; outer_
  // stays false, so this instance neither saves nor unlocks.
  for (State* s = t_active; s; s = s->outer)
    if (s->root == root) {
      state_ = s;
      return;
    }
  // Lock order is the process mutex, then the flock, and the destructor releases them in reverse.
  // The mutex is recursive, so a thread already holding another root's tables can nest.
  g_processLock.lock();
  outer_ = true;
  state_ = new State();
  state_->outer = t_active;
  state_->root = root;
  state_->run = root / "run";
  std::error_code ec;
  // run/ is created only inside an existing machine folder. Otherwise open fails, lockFd stays -1,
  // and the tables load but are never saved.
  if (std::filesystem::is_directory(root, ec)) std::filesystem::create_directories(state_->run, ec);
  int fd = open((state_->run / "files.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) {
    // Waits for the exclusive flock and retries when a signal interrupts the wait; any other error
    // ends the wait.
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  state_->lockFd = fd;
  // Published before RegisterStartFolder runs, so any Tables made during that call for this root
  // reuses this State.
  t_active = state_;
  // This per-thread flag keeps a Tables made during RegisterStartFolder from calling it again.
  static thread_local bool registering = false;
  if (!registering) {
    registering = true;
    RegisterStartFolder(*this);
    registering = false;
  }
}

// Only the instance that made the State writes back and unlocks. It saves while the flock is still
// held, closes the descriptor to release it, pops the chain, frees the State and releases the
// mutex.
Tables::~Tables() {
  if (!outer_) return;
  state_->SaveAll();
  if (state_->lockFd >= 0) close(state_->lockFd);  // releases the flock
  t_active = state_->outer;
  delete state_;
  g_processLock.unlock();
}

std::vector<OpenRow>& Tables::Open() { return state_->Load(state_->open); }
std::vector<DoomedRow>& Tables::Doomed() { return state_->Load(state_->doomed); }
std::vector<InUseRow>& Tables::InUse() { return state_->Load(state_->inUse); }
std::vector<CwdRow>& Tables::Cwd() { return state_->Load(state_->cwd); }
std::vector<AttrRow>& Tables::Attributes() { return state_->Load(state_->attributes); }
std::vector<ShortRow>& Tables::ShortNames() { return state_->Load(state_->shortNames); }

// Matches the address of a rows vector returned by the accessors; any other pointer changes
// nothing. Example: tables.Touch(&tables.Cwd()) marks current_folders for saving.
void Tables::Touch(const void* table) {
  auto& s = *state_;
  if (table == &s.open.rows) s.open.dirty = true;
  else if (table == &s.doomed.rows) s.doomed.dirty = true;
  else if (table == &s.inUse.rows) s.inUse.dirty = true;
  else if (table == &s.cwd.rows) s.cwd.dirty = true;
  else if (table == &s.attributes.rows) s.attributes.dirty = true;
  else if (table == &s.shortNames.rows) s.shortNames.dirty = true;
}

// Example: root /m and host /m/a/../b/c normalise to /m/b/c, giving key b/c. A host outside the
// root, such as /tmp/x, gives ../tmp/x and so keeps its absolute form /tmp/x; an empty relative
// result does the same.
std::string Tables::Key(const std::filesystem::path& host) const {
  auto normal = host.lexically_normal();
  auto rel = normal.lexically_relative(state_->root);
  if (rel.empty() || *rel.begin() == "..") return normal.generic_string();
  return rel.generic_string();
}

// This is the inverse of Key: a key beginning with / is an absolute host path, and anything else
// is joined under the root.
std::filesystem::path Tables::Host(const std::string& key) const {
  if (!key.empty() && key[0] == '/') return key;
  return state_->root / key;
}

const std::filesystem::path& Tables::Root() const { return state_->root; }

// A plain prefix is not enough: dir a matches a and a/b but not ab, because the next character
// must be /.
bool KeyWithin(const std::string& key, const std::string& dir) {
  if (key.size() < dir.size() || key.compare(0, dir.size(), dir) != 0) return false;
  return key.size() == dir.size() || key[dir.size()] == '/';
}

// Keys outside from come back unchanged; otherwise the prefix is replaced. Example: key a/b/c,
// from a/b and to x give x/c.
std::string KeyMoved(const std::string& key, const std::string& from, const std::string& to) {
  if (!KeyWithin(key, from)) return key;
  return to + key.substr(from.size());
}

}  // namespace winplat::files
