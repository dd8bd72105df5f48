// The one table of 32-bit handle ids shared by every handle kind of the platform.
#pragma once

#include <win/error.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace winplat {

enum class HandleKind : uint8_t {
  File,
  FindFile,
  Event,
  Mutex,
  Semaphore,
  Thread,
  Process,
  Heap,
  GlobalMemory,
  LocalMemory,
  Module,
  Resource,
  RegistryKey,
  Printer,
  Window,
  DeviceContext,
  GdiObject,
  Service,
  Snapshot,
  Token,
  Other,
};

// Everything a handle can stand for derives from this; the table keeps it alive.
struct HandleObject {
  virtual ~HandleObject() = default;
  virtual HandleKind Kind() const = 0;
};

class HandleTable {
 public:
  static HandleTable& Instance();

  // Returns the new handle's id; ids are never reused within a process, so a stale id
  // can never reach another object.
  uint32_t Add(std::shared_ptr<HandleObject> object);
  // Null (with ERROR_INVALID_HANDLE set) when the id is unknown or of another kind.
  std::shared_ptr<HandleObject> Find(uint32_t id, HandleKind kind) const;
  std::shared_ptr<HandleObject> FindAny(uint32_t id) const;
  // Removes the id; returns the object, or null with ERROR_INVALID_HANDLE.
  std::shared_ptr<HandleObject> Remove(uint32_t id, HandleKind kind);
  std::shared_ptr<HandleObject> RemoveAny(uint32_t id);
  size_t Count(HandleKind kind) const;
  std::vector<uint32_t> Ids(HandleKind kind) const;

 private:
  HandleTable();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

inline uint32_t HandleId(const void* h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)); }

template <class H>
inline H MakeHandle(uint32_t id) {
  return reinterpret_cast<H>(static_cast<uintptr_t>(id));
}

// Typed look-up: null with ERROR_INVALID_HANDLE for a wrong, stale or foreign handle.
template <class T>
std::shared_ptr<T> LookupHandle(const void* h, HandleKind kind) {
  auto object = HandleTable::Instance().Find(HandleId(h), kind);
  auto typed = std::dynamic_pointer_cast<T>(object);
  if (object && !typed) SetLastError(ERROR_INVALID_HANDLE);
  return typed;
}

template <class H>
H AddHandle(std::shared_ptr<HandleObject> object) {
  return MakeHandle<H>(HandleTable::Instance().Add(std::move(object)));
}

}  // namespace winplat
