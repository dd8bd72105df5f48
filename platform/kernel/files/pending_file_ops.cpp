#include <winplat/files/pending_file_ops.h>

#include "file_common.h"

#include <win/registry.h>
#include <winplat/machine/registry_store.h>
#include <winplat/text/text.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace winplat {
namespace {

namespace reg = winplat::registry;

constexpr std::u16string_view kSessionManager = u"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr std::u16string_view kPending = u"PendingFileRenameOperations";
constexpr std::u16string_view kNtPrefix = u"\\??\\";

struct Operation {
  std::u16string source, target;  // Windows paths; an empty target deletes
  // Set from a "!" before the recorded target; it lets the rename remove a different file already
  // at the target.
  bool replace = false;
};

// The strings of a REG_MULTI_SZ value, empty ones included (an empty target means delete).
std::vector<std::u16string> Strings(const reg::ValueData& value) {
  std::vector<std::u16string> items;
  // The bytes are read as UTF-16 units; an odd last byte is dropped.
  std::u16string text(value.data.size() / 2, u'\0');
  std::memcpy(text.data(), value.data.data(), text.size() * 2);
  while (!text.empty() && text.back() == u'\0') text.pop_back();  // the list's terminators
  size_t start = 0;
  // Splits at each NUL and keeps empty items: "a\0\0b\0c" gives a, an empty item, b and c.
  while (start <= text.size() && !text.empty()) {
    size_t end = text.find(u'\0', start);
    if (end == std::u16string::npos) end = text.size();
    items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // A delete at the end lost its empty target with the terminators.
  if (items.size() % 2) items.emplace_back();
  return items;
}

std::vector<Operation> Recorded() {
  reg::ValueData value;
  // No value, or a failed read, means nothing is pending.
  if (reg::GetValue(reg::Hive::LocalMachine, kSessionManager, kPending, &value) != ERROR_SUCCESS) return {};
  auto strip = [](std::u16string s) {
    if (s.substr(0, kNtPrefix.size()) == kNtPrefix) s.erase(0, kNtPrefix.size());
    return s;
  };
  std::vector<Operation> operations;
  auto items = Strings(value);
  for (size_t i = 0; i + 1 < items.size(); i += 2) {
    Operation op;
    op.source = strip(items[i]);
    std::u16string target = items[i + 1];
    if (!target.empty() && target[0] == u'!') {
      op.replace = true;
      target.erase(0, 1);
    }
    op.target = strip(target);
    // Pairs with an empty source are dropped.
    if (!op.source.empty()) operations.push_back(op);
  }
  return operations;
}

}  // namespace

long RecordPendingFileOperation(const std::u16string& source, const std::u16string& target, bool replaceExisting) {
  reg::ValueData value;
  std::u16string text;
  // Existing items are written back as they were read, leads and "!" included. Strings has already
  // restored a trailing delete's empty target, so the pairs stay aligned.
  if (reg::GetValue(reg::Hive::LocalMachine, kSessionManager, kPending, &value) == ERROR_SUCCESS)
    for (auto& item : Strings(value)) (text += item) += u'\0';
  (text += std::u16string(kNtPrefix) + source) += u'\0';
  // A delete writes an empty target: nothing between this NUL and the next.
  if (!target.empty()) text += std::u16string(replaceExisting ? u"!" : u"") + std::u16string(kNtPrefix) + target;
  text += u'\0';
  text += u'\0';
  value.type = REG_MULTI_SZ;
  value.data.assign(reinterpret_cast<const BYTE*>(text.data()), reinterpret_cast<const BYTE*>(text.data() + text.size()));
  return reg::SetValue(reg::Hive::LocalMachine, kSessionManager, kPending, value);
}

int ApplyPendingFileOperations(std::ostream* log) {
  auto operations = Recorded();
  // Removed before anything is done, so an operation that gets skipped is not kept for a later
  // run.
  reg::DeleteValue(reg::Hive::LocalMachine, kSessionManager, kPending);
  files::Tables tables;
  int applied = 0;
  auto skip = [&](const Operation& op, const char* why) {
    if (log)
      *log << "skipped " << ToUtf8(op.source) << (op.target.empty() ? "" : " -> " + ToUtf8(op.target)) << ": " << why
           << "\n";
  };
  for (const auto& op : operations) {
    auto source = ResolveWinPath(op.source);
    if (!source || !source->exists) {
      skip(op, "source missing");
      continue;
    }
    struct stat st;
    // A folder is removed with rmdir, which fails unless the folder is empty, and a folder is
    // never allowed to replace a target.
    bool folder = stat(source->host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    // Taken before the source is deleted or renamed; its records are then forgotten or moved under
    // this key.
    std::string sourceKey = tables.Key(source->host);
    if (op.target.empty()) {
      if ((folder ? rmdir(source->host.c_str()) : unlink(source->host.c_str())) != 0) {
        skip(op, folder ? "folder not empty" : "cannot delete");
        continue;
      }
      files::ForgetRecords(tables, sourceKey);
      ++applied;
      continue;
    }
    auto target = ResolveWinPath(op.target);
    if (!target || !target->parentExists) {
      skip(op, "target folder missing");
      continue;
    }
    // The new leaf is the caller's spelling of the target name, not the host's, so a rename that
    // only changes case takes the new case.
    auto destination = target->host.parent_path() / ToUtf8(WinLeaf(target->winPath));
    // The target may be the source itself, as when only the case of the name changes; it is then
    // not removed.
    bool same = target->exists && files::IdOf(target->host) == files::IdOf(source->host);
    if (target->exists && !same) {
      // An existing, different target goes only when "!" was recorded, the source is a file and
      // the target can be unlinked.
      if (!op.replace || folder || unlink(target->host.c_str()) != 0) {
        skip(op, "target exists");
        continue;
      }
      files::ForgetRecords(tables, tables.Key(target->host));
    }
    if (rename(source->host.c_str(), destination.c_str()) != 0) {
      skip(op, "cannot move");
      continue;
    }
    files::MoveRecords(tables, sourceKey, tables.Key(destination));
    ++applied;
  }
  // The count of operations carried out; skipped ones are only logged.
  return applied;
}

}  // namespace winplat
