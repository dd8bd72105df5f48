/*
 * Keeps one process-wide map from 32-bit handle ids to shared handle objects, guarded by a single
 * mutex. Add hands out ids. FindAny and Find look ids up, and Find also insists on a kind. Remove
 * and RemoveAny take the entry out and hand the object back, so it lives on while any caller still
 * holds it. Every failed lookup or removal sets ERROR_INVALID_HANDLE and returns null, while Count
 * and Ids give a snapshot of one kind taken under the lock.
 */
#include <winplat/machine/handles.h>

#include <mutex>
#include <unordered_map>

namespace winplat {

struct HandleTable::Impl {
  mutable std::mutex lock;
  std::unordered_map<uint32_t, std::shared_ptr<HandleObject>> objects;
  // Multiples of 4 as Windows hands out; far below the fixed ids (HKEY_LOCAL_MACHINE and
  // friends at 0x80000000) and never 0xFFFFFFFF, which is INVALID_HANDLE_VALUE.
  uint32_t next = 0x104;
};

HandleTable::HandleTable() : impl_(std::make_unique<Impl>()) {}

HandleTable& HandleTable::Instance() {
  static HandleTable* table = new HandleTable();  // never destroyed: used from atexit paths
  return *table;
}

// Ids advance by 4 from 0x104, so the first three calls return 0x104, 0x108 and 0x10C; after a
// wrap, ids still in use are skipped until a free one turns up.
uint32_t HandleTable::Add(std::shared_ptr<HandleObject> object) {
  std::lock_guard guard(impl_->lock);
  uint32_t id = impl_->next;
  impl_->next += 4;
  if (impl_->next >= 0x7FFFFFF0) impl_->next = 0x104;  // wrap only after a billion handles
  while (impl_->objects.count(id)) {
    id = impl_->next;
    impl_->next += 4;
  }
  impl_->objects.emplace(id, std::move(object));
  return id;
}

std::shared_ptr<HandleObject> HandleTable::FindAny(uint32_t id) const {
  std::lock_guard guard(impl_->lock);
  auto it = impl_->objects.find(id);
  if (it == impl_->objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

// A live id of another kind fails exactly as an unknown id does.
std::shared_ptr<HandleObject> HandleTable::Find(uint32_t id, HandleKind kind) const {
  auto object = FindAny(id);
  if (object && object->Kind() != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return object;
}

// An entry of the wrong kind stays in the table untouched.
std::shared_ptr<HandleObject> HandleTable::Remove(uint32_t id, HandleKind kind) {
  std::lock_guard guard(impl_->lock);
  auto it = impl_->objects.find(id);
  if (it == impl_->objects.end() || it->second->Kind() != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto object = std::move(it->second);
  impl_->objects.erase(it);
  return object;
}

std::shared_ptr<HandleObject> HandleTable::RemoveAny(uint32_t id) {
  std::lock_guard guard(impl_->lock);
  auto it = impl_->objects.find(id);
  if (it == impl_->objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto object = std::move(it->second);
  impl_->objects.erase(it);
  return object;
}

size_t HandleTable::Count(HandleKind kind) const {
  std::lock_guard guard(impl_->lock);
  size_t n = 0;
  for (auto& [id, object] : impl_->objects) n += object->Kind() == kind;
  return n;
}

std::vector<uint32_t> HandleTable::Ids(HandleKind kind) const {
  std::lock_guard guard(impl_->lock);
  std::vector<uint32_t> ids;
  for (auto& [id, object] : impl_->objects)
    if (object->Kind() == kind) ids.push_back(id);
  return ids;
}

}  // namespace winplat
