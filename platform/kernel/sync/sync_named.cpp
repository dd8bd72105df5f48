/*
 * Backs every named sync object with a small text file under the machine's run directory, one file
 * per name. The file holds the object's type, per-process reference counts, and kind-specific
 * fields such as owner, count and signal state. NamedStateFile opens, exclusively flocks and
 * parses a file, and drops references held by processes that are no longer alive; its Save
 * rewrites the file only when the text has changed, and the lock lasts until the object is
 * destroyed. CreateNamed and OpenNamed add this process's reference, and a NamedLink takes it back
 * when destroyed. Between NamedLink::Begin and End the file stays locked, so a waiter can test and
 * take the object in one step.
 */
#include <winplat/machine/machine.h>
#include <winplat/sync/named_object.h>
#include <winplat/process/process_registry.h>
#include <winplat/text/text.h>

#include <cerrno>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace winplat {
namespace {

// Writes one key=value line per field; refs is a comma-separated list of key:count pairs such as
// refs=a:1,b:2.
std::string Serialize(const NamedState& s) {
  std::ostringstream out;
  out << "type=" << s.type << "\nrefs=";
  bool first = true;
  for (auto& [key, n] : s.refs) {
    out << (first ? "" : ",") << key << ":" << n;
    first = false;
  }
  out << "\nowner=" << s.owner << "\ncount=" << s.count << "\nmaximum=" << s.maximum
      << "\nmanual=" << s.manualReset << "\nsignaled=" << s.signaled << "\npulses=" << s.pulses
      << "\npulseTaken=" << s.pulseTaken << "\n";
  return out.str();
}

// A torn or foreign file yields what it can; missing fields keep their defaults.
NamedState Parse(const std::string& text) {
  NamedState s;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Lines without '=' are skipped, and only the first '=' splits a line, so a value may itself
    // contain '='.
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    // strtoll yields 0 for text that is not a number, so a garbled field reads as zero.
    auto num = [&] { return std::strtoll(value.c_str(), nullptr, 10); };
    if (key == "type") s.type = value;
    else if (key == "owner") s.owner = value;
    else if (key == "count") s.count = num();
    else if (key == "maximum") s.maximum = num();
    else if (key == "manual") s.manualReset = num() != 0;
    else if (key == "signaled") s.signaled = num() != 0;
    else if (key == "pulses") s.pulses = static_cast<uint64_t>(num());
    else if (key == "pulseTaken") s.pulseTaken = num() != 0;
    else if (key == "refs") {
      std::istringstream refs(value);
      std::string item;
      while (std::getline(refs, item, ',')) {
        // rfind takes the last colon, so a key that contains ':' still parses; entries with a
        // count of zero or less are dropped.
        size_t colon = item.rfind(':');
        if (colon == std::string::npos) continue;
        long n = std::strtol(item.c_str() + colon + 1, nullptr, 10);
        if (n > 0) s.refs[item.substr(0, colon)] = n;
      }
    }
  }
  return s;
}

// Standard 64-bit FNV-1a hash, used here only to keep shortened file names distinct.
uint64_t Fnv1a(std::string_view text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace

NamedStateFile::~NamedStateFile() {
  if (fd_ >= 0) close(fd_);  // closing drops the flock
}

bool NamedStateFile::Open(const std::filesystem::path& file) {
  std::error_code ec;
  // The directory is created on demand; a failure here is ignored and shows up as open failing.
  std::filesystem::create_directories(file.parent_path(), ec);
  // With O_CREAT, opening never fails for lack of a file, so callers judge whether an object
  // exists from the parsed state rather than from the file.
  fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) return false;
  // Blocks until the exclusive lock is held and retries when a signal interrupts; any other error
  // closes the descriptor and fails.
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(fd_);
      fd_ = -1;
      return false;
    }
  }
  char buffer[4096];
  ssize_t n;
  off_t offset = 0;
  // pread from offset 0 reads the whole file regardless of the descriptor's position.
  while ((n = pread(fd_, buffer, sizeof buffer, offset)) > 0) {
    loaded_.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
  state = Parse(loaded_);
  // References of processes that are no longer alive are pruned on every open, so the next save no
  // longer lists them.
  for (auto it = state.refs.begin(); it != state.refs.end();)
    it = ProcessKeyAlive(it->first) ? std::next(it) : state.refs.erase(it);
  return true;
}

void NamedStateFile::Save() {
  if (fd_ < 0) return;
  std::string text = Serialize(state);
  // Unchanged state is not rewritten, so an open that only reads leaves the file untouched.
  if (text == loaded_) return;
  // Truncating first means a shorter text leaves no stale tail; loaded_ moves on only when the
  // whole text was written, so a failed write is tried again on the next Save.
  if (ftruncate(fd_, 0) == 0 && pwrite(fd_, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()))
    loaded_ = text;
}

std::optional<std::filesystem::path> NamedObjectPath(std::u16string_view name) {
  // A name of MAX_PATH characters or more fails with ERROR_FILENAME_EXCED_RANGE.
  if (name.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return std::nullopt;
  }
  // One session: the global and the session namespace are the same.
  for (std::u16string_view prefix : {u"Global\\", u"Local\\"})
    if (name.substr(0, prefix.size()) == prefix) {
      name.remove_prefix(prefix.size());
      break;
    }
  // Names are case-sensitive, as on Windows; anything beyond plain characters is escaped.
  std::string utf8 = ToUtf8(name), encoded;
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : utf8) {
    // Every other byte of the UTF-8 becomes %XX in upper-case hex, so a space becomes %20 and a
    // path separator can never appear in the file name.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.') {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  // A long name is cut to 150 encoded characters, then '~' and 16 hex digits of the hash of the
  // full UTF-8 are added, 167 characters in all, so two names that share a long prefix still map
  // to different files unless their hashes collide.
  if (encoded.size() > 200) {
    char hash[17];
    snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(utf8)));
    encoded = encoded.substr(0, 150) + "~" + hash;
  }
  return Machine().RunDir() / "objects" / ("n_" + encoded);
}

bool CreateNamed(const std::filesystem::path& file, const char* type, bool* existed,
                 const std::function<void(NamedState&)>& init) {
  NamedStateFile f;
  if (!f.Open(file)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  *existed = f.state.Exists();
  // A name held by another kind of object fails with ERROR_INVALID_HANDLE.
  if (*existed && f.state.type != type) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // Only a new object is initialised, so init never touches the state of a live object.
  if (!*existed) {
    uint64_t pulses = f.state.pulses;  // keeps the pulse count rising across reuse of the name
    f.state = NamedState();
    f.state.type = type;
    f.state.pulses = pulses;
    init(f.state);
  }
  // Every successful create, whether new or existing, adds one reference for this process; a
  // NamedLink's destructor takes one back.
  ++f.state.refs[ProcessKey()];
  f.Save();
  return true;
}

bool OpenNamed(const std::filesystem::path& file, const char* type) {
  std::error_code ec;
  // This is checked before Open, whose O_CREAT would otherwise create an empty file for a name
  // nobody made.
  if (!std::filesystem::exists(file, ec)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  NamedStateFile f;
  if (!f.Open(file)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // A file whose parsed state holds no object also counts as not found.
  if (!f.state.Exists()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  if (f.state.type != type) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  ++f.state.refs[ProcessKey()];
  f.Save();
  return true;
}

NamedLink::~NamedLink() {
  // The poll lock is let go first, because Open below flocks the same file through a new
  // descriptor and would otherwise wait on itself.
  open_.reset();
  NamedStateFile f;
  if (!f.Open(file_)) return;
  auto it = f.state.refs.find(ProcessKey());
  // The entry is erased when this process's count reaches zero, so the saved refs never list a
  // process that holds no handles.
  if (it != f.state.refs.end() && --it->second <= 0) f.state.refs.erase(it);
  f.Save();
}

bool NamedLink::Begin() {
  // Any earlier poll is closed first, so a repeated Begin never holds two locks on the file.
  open_.reset();
  open_.emplace();
  // On failure open_ is left empty, so End does nothing and the caller treats the object as not
  // usable.
  if (open_->Open(file_)) return true;
  open_.reset();
  return false;
}

void NamedLink::End() {
  if (!open_) return;
  // Saving writes whatever Acquire changed while the file was locked; the reset then closes the
  // file and drops the lock.
  open_->Save();
  open_.reset();
}

// Thread keys are strings so that they can be stored in the state file and compared across
// processes.
std::string ThreadKeyOf(const ThreadRecord& thread) { return ThreadKey(thread.tid); }
std::string CurrentThreadKey() { return ThreadKeyOf(*CurrentThreadRecord()); }

}  // namespace winplat
