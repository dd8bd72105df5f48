// The machine-wide side tables of the file system, kept under the machine's run/ folder:
// open handles with their share modes, files in use, current folders of processes, file
// attributes, short names and the operations waiting for the next reboot. Every process of
// the machine reads and changes them under one file lock; rows of dead processes drop out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace winplat::files {

// A process as the tables record it. The start time tells a reused pid from its owner.
struct Owner {
  int pid = 0;
  uint64_t start = 0;
  bool operator==(const Owner&) const = default;
};
Owner Self();
bool Alive(const Owner& owner);

// The identity of a file on the host, so a renamed file keeps its open handles and a new
// file at an old name does not inherit them.
struct FileId {
  uint64_t dev = 0;
  uint64_t ino = 0;
  bool operator==(const FileId&) const = default;
};
std::optional<FileId> IdOf(const std::filesystem::path& host);

enum AccessBits : uint32_t { kRead = 1, kWrite = 2, kDelete = 4 };

struct OpenRow {
  Owner owner;
  uint32_t handle = 0;
  FileId id;
  uint32_t access = 0;  // AccessBits
  uint32_t share = 0;   // FILE_SHARE_*
  bool deleteOnClose = false;
  std::string path;  // key of the file where it was opened (kept up to date by moves)
};
// A file that DeleteFile or a delete-on-close handle doomed while other handles remain: it
// goes with the last of them, and nobody may open it meanwhile.
struct DoomedRow {
  FileId id;
  std::string path;
};
struct InUseRow {
  Owner owner;
  std::string path;
  int count = 0;
};
struct CwdRow {
  Owner owner;
  std::string path;
};
struct AttrRow {
  std::string path;
  FileId id;
  uint32_t attributes = 0;  // FILE_ATTRIBUTE_READONLY|HIDDEN|SYSTEM|ARCHIVE
};
struct ShortRow {
  std::string dir;
  std::string leaf;
  std::string shortName;
};

// Holds the machine-wide lock while alive; nested instances on one thread share the outer
// one. Tables load at first use and are written back when the outermost instance ends.
class Tables {
 public:
  explicit Tables(const std::filesystem::path& root);
  Tables();  // the current machine
  ~Tables();
  Tables(const Tables&) = delete;
  Tables& operator=(const Tables&) = delete;

  std::vector<OpenRow>& Open();
  std::vector<DoomedRow>& Doomed();
  std::vector<InUseRow>& InUse();
  std::vector<CwdRow>& Cwd();
  std::vector<AttrRow>& Attributes();
  std::vector<ShortRow>& ShortNames();

  // Marks a table as changed; it is written back at the end.
  void Touch(const void* table);

  // The key of a host path: relative to the machine folder, "/"-separated.
  std::string Key(const std::filesystem::path& host) const;
  std::filesystem::path Host(const std::string& key) const;
  const std::filesystem::path& Root() const;

  struct State;

 private:
  State* state_ = nullptr;  // owned by the outermost instance
  bool outer_ = false;
};

// True when `key` is `dir` or lies below it.
bool KeyWithin(const std::string& key, const std::string& dir);
// `key` moved from `from` to `to` (a folder move carries what lies below).
std::string KeyMoved(const std::string& key, const std::string& from, const std::string& to);

}  // namespace winplat::files
