// run/network.tsv: one record a line, fields separated by tabs, "%", tab and line breaks in
// fields written as %25, %09, %0A and %0D.
#include "network_table.h"

#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace winplat::network {
namespace {

// The table lives in the machine's run directory, so every process that resolves the same RunDir
// reads and writes one shared file.
std::filesystem::path TableFile() { return Machine().RunDir() / "network.tsv"; }

class TableLock {
 public:
  // Takes an exclusive flock on a separate network.lock file and keeps it for the object's
  // lifetime. A wait cut short by a signal (EINTR) is retried.
  TableLock() {
    fd_ = open((Machine().RunDir() / "network.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0)
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  // Closing the descriptor releases the flock, so the lock ends with the scope that declared the
  // object.
  ~TableLock() {
    if (fd_ >= 0) close(fd_);
  }
  // Copying is deleted so that only one object ever closes the descriptor.
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;

 private:
  int fd_ = -1;
};

// Converts to UTF-8 first, then encodes byte by byte. Because '%' is itself encoded, decoding is
// unambiguous: "a%\tb" becomes "a%25%09b". Bytes of multi-byte UTF-8 characters never equal these
// ASCII values, so they pass through unchanged.
std::string Escape(const std::u16string& text) {
  std::string out;
  for (char c : ToUtf8(text)) {
    switch (c) {
      case '%': out += "%25"; break;
      case '\t': out += "%09"; break;
      case '\n': out += "%0A"; break;
      case '\r': out += "%0D"; break;
      default: out += c;
    }
  }
  return out;
}

// Decodes only the four codes that Escape writes; any other '%' sequence stays literal. For
// example, "50%25" becomes "50%", while "%41" is kept as written.
std::u16string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      std::string code = text.substr(i + 1, 2);
      // The match is exact and case-sensitive, so "%0a" is not recognised and its '%' is copied as
      // an ordinary byte.
      char c = code == "25" ? '%' : code == "09" ? '\t' : code == "0A" ? '\n' : code == "0D" ? '\r' : 0;
      if (c) {
        out += c;
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return FromUtf8(out);
}

// Always yields at least one field. An empty line gives one empty field, "a\t\tb" gives "a", ""
// and "b", and a trailing tab adds a trailing empty field.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

// Parses in base 10; text without leading digits gives 0.
DWORD Number(const std::string& s) { return static_cast<DWORD>(std::strtoul(s.c_str(), nullptr, 10)); }

// A missing file gives empty tables with promptAnswers false. Lines with an unknown tag or too few
// fields are skipped, and extra fields are ignored. f[0] always exists because Split never returns
// an empty vector. A later "prompt" line overrides an earlier one.
Tables Load() {
  Tables t;
  std::ifstream in(TableFile());
  std::string line;
  while (std::getline(in, line)) {
    auto f = Split(line);
    if (f[0] == "resource" && f.size() >= 4) {
      t.resources.push_back({Unescape(f[1]), Number(f[2]), Unescape(f[3])});
    } else if (f[0] == "prompt" && f.size() >= 3) {
      t.promptAnswers = f[1] == "1";
      t.promptPassword = Unescape(f[2]);
    } else if (f[0] == "connection" && f.size() >= 6) {
      // remembered is true only when the field is exactly "1".
      t.connections.push_back({Unescape(f[1]), Unescape(f[2]), Number(f[3]), Unescape(f[4]), f[5] == "1"});
    } else if (f[0] == "share" && f.size() >= 8) {
      t.shares.push_back({Unescape(f[1]), Number(f[2]), Number(f[3]), Unescape(f[4]), Unescape(f[5]), Unescape(f[6]),
                          Unescape(f[7])});
    }
  }
  return t;
}

// Writes every record, plus exactly one prompt line, to a temporary file and then renames it over
// the table, so a reader sees either the whole old file or the whole new one. Returns false if the
// stream failed or the rename failed.
bool Save(const Tables& t) {
  std::ostringstream out;
  for (auto& r : t.resources) out << "resource\t" << Escape(r.remoteName) << "\t" << r.type << "\t" << Escape(r.password) << "\n";
  out << "prompt\t" << (t.promptAnswers ? 1 : 0) << "\t" << Escape(t.promptPassword) << "\n";
  for (auto& c : t.connections)
    out << "connection\t" << Escape(c.localName) << "\t" << Escape(c.remoteName) << "\t" << c.type << "\t"
        << Escape(c.userName) << "\t" << (c.remembered ? 1 : 0) << "\n";
  for (auto& s : t.shares)
    out << "share\t" << Escape(s.netName) << "\t" << s.type << "\t" << s.flags << "\t" << Escape(s.path) << "\t"
        << Escape(s.remark) << "\t" << Escape(s.readWritePassword) << "\t" << Escape(s.readOnlyPassword) << "\n";
  // The temporary file sits beside the table, so the rename stays within one directory.
  auto temp = TableFile();
  temp += ".tmp";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f << out.str();
    if (!f) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, TableFile(), ec);
  return !ec;
}

}  // namespace

// The lock is held across load, change and save, so two concurrent updates cannot drop each
// other's edits. When change returns false the file is left untouched. Save's result is discarded.
void Update(const std::function<bool(Tables&)>& change) {
  TableLock lock;
  Tables t = Load();
  if (change(t)) Save(t);
}

// Returns a snapshot; edits made afterwards by other processes do not appear in it.
Tables Read() {
  TableLock lock;
  return Load();
}

// Always returns true, so the file is rewritten even when no connection was removed.
void DropTemporaryConnections() {
  Update([](Tables& t) {
    std::erase_if(t.connections, [](auto& c) { return !c.remembered; });
    return true;
  });
}

}  // namespace winplat::network

namespace winplat::network_testing {

using network::Tables;

// Appends without checking for an existing record with the same name.
void AddResource(const Resource& resource) {
  network::Update([&](Tables& t) {
    t.resources.push_back(resource);
    return true;
  });
}

// nullopt clears promptAnswers and empties the password. Any value, even an empty string, sets
// promptAnswers to true.
void SetPromptAnswer(std::optional<std::u16string> password) {
  network::Update([&](Tables& t) {
    t.promptAnswers = password.has_value();
    t.promptPassword = password.value_or(u"");
    return true;
  });
}

// Each call does a fresh locked read of the whole file and returns a copy of one table.
std::vector<Connection> Connections() { return network::Read().connections; }
std::vector<Share> Shares() { return network::Read().shares; }

void AddShare(const Share& share) {
  network::Update([&](Tables& t) {
    t.shares.push_back(share);
    return true;
  });
}

// Removes only network.tsv, without taking the lock, and ignores any error. The next Load then
// sees empty tables.
void Reset() {
  std::error_code ec;
  std::filesystem::remove(Machine().RunDir() / "network.tsv", ec);
}

}  // namespace winplat::network_testing
