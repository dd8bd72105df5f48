/*
 * Keeps a shared count of how often each owner has marked a host file as in use, and a list of
 * callbacks through which the system can claim files too. MarkFileInUse and UnmarkFileInUse are
 * meant to be paired. Each mark raises the caller's row for that path, and each unmark lowers it,
 * dropping the row at zero. IsFileInUse is true when any owner's row names the path or any
 * registered holder claims it.
 */
#include <winplat/files/file_in_use.h>

#include "file_tables.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace winplat {
namespace {

std::mutex g_holdersLock;
std::vector<std::function<bool(const std::filesystem::path&)>>& Holders() {
  // Allocated once and never freed, so the list stays usable from code that runs during static
  // destruction.
  static auto* holders = new std::vector<std::function<bool(const std::filesystem::path&)>>();
  return *holders;
}

bool HeldBySystem(const std::filesystem::path& host) {
  // Holders are copied under the lock and called outside it, so a holder that calls
  // AddSystemFileHolder does not deadlock.
  std::vector<std::function<bool(const std::filesystem::path&)>> holders;
  {
    std::lock_guard guard(g_holdersLock);
    holders = Holders();
  }
  for (auto& holds : holders)
    if (holds(host)) return true;
  return false;
}

}  // namespace

void AddSystemFileHolder(std::function<bool(const std::filesystem::path& host)> holds) {
  std::lock_guard guard(g_holdersLock);
  Holders().push_back(std::move(holds));
}

void MarkFileInUse(const std::filesystem::path& host) {
  files::Tables tables;
  auto& rows = tables.InUse();
  std::string key = tables.Key(host);
  auto self = files::Self();
  // Rows are keyed by owner and path, so a second mark by the same owner raises the count instead
  // of adding a row.
  auto it = std::find_if(rows.begin(), rows.end(), [&](auto& r) { return r.owner == self && r.path == key; });
  if (it != rows.end()) ++it->count;
  else rows.push_back({self, key, 1});
  tables.Touch(&rows);
}

void UnmarkFileInUse(const std::filesystem::path& host) {
  files::Tables tables;
  auto& rows = tables.InUse();
  std::string key = tables.Key(host);
  auto self = files::Self();
  auto it = std::find_if(rows.begin(), rows.end(), [&](auto& r) { return r.owner == self && r.path == key; });
  // Unmarking a path this owner never marked does nothing.
  if (it == rows.end()) return;
  if (--it->count <= 0) rows.erase(it);
  tables.Touch(&rows);
}

bool IsFileInUse(const std::filesystem::path& host) {
  files::Tables tables;
  auto& rows = tables.InUse();
  std::string key = tables.Key(host);
  // A row of any owner counts, not only the caller's.
  return std::any_of(rows.begin(), rows.end(), [&](auto& r) { return r.path == key; }) || HeldBySystem(host);
}

}  // namespace winplat
