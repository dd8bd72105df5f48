// LocalAlloc and GlobalAlloc: one implementation, two separate allocators. Fixed blocks are
// plain pointers; moveable blocks are handle-table ids whose data may move on ReAlloc.
#include "memory_faults.h"

#include <win/memory.h>
#include <winplat/machine/handles.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace winplat {
namespace {

// A moveable block lives in the handle table under its allocator's kind, which every lookup and
// removal here passes along. Its storage is freed by the destructor, once the table entry and
// every caller holding the shared pointer are gone.
struct MoveableBlock final : HandleObject {
  explicit MoveableBlock(HandleKind k) : kind(k) {}
  ~MoveableBlock() override { RawFree(data); }
  HandleKind Kind() const override { return kind; }

  HandleKind kind;
  void* data = nullptr;  // null while discarded (size 0)
  size_t size = 0;
  size_t capacity = 0;
  // Lock count, capped at GMEM_LOCKCOUNT, where Lock stops counting.
  int locks = 0;
};

// Fixed blocks are keyed by the data pointer itself; capacity is the size first allocated or last
// moved to, and shrinking keeps it.
struct FixedBlock {
  size_t size;
  size_t capacity;
};

// Fresh storage of `bytes`, holding the first `keep` bytes of `old` and, when asked,
// zeros after them; null when the request fails.
void* MoveInto(const void* old, size_t keep, size_t bytes, bool zero) {
  void* p = RawAlloc(bytes, false);
  if (!p) return nullptr;
  // keep is clipped to bytes, so a shrinking move copies only what fits; freeing the old storage
  // is left to the caller.
  keep = std::min(keep, bytes);
  if (keep) std::memcpy(p, old, keep);
  if (zero && bytes > keep) std::memset(static_cast<char*>(p) + keep, 0, bytes - keep);
  return p;
}

// One instance per API family; lock_ guards fixed_ and dataOwner_, and a value is treated as a
// fixed pointer whenever fixed_ holds it, otherwise as a moveable handle.
class Allocator {
 public:
  Allocator(HandleKind kind, memtest::Allocator counter) : kind_(kind), counter_(counter) {}

  HANDLE Alloc(UINT flags, SIZE_T bytes) {
    if (bytes > kMaxBlockSize || memtest::TakeAllocation(counter_)) return OutOfMemory();
    bool zero = flags & GMEM_ZEROINIT;
    std::lock_guard guard(lock_);
    // Without GMEM_MOVEABLE the returned handle is the data pointer itself.
    if (!(flags & GMEM_MOVEABLE)) {
      void* p = RawAlloc(bytes, zero);
      if (!p) return OutOfMemory();
      fixed_[p] = FixedBlock{bytes, bytes};
      memtest::CountBlocks(counter_, 1);
      return p;
    }
    auto block = std::make_shared<MoveableBlock>(kind_);
    // A zero-byte moveable block gets no storage and starts discarded, so Lock fails with
    // ERROR_DISCARDED until ReAlloc gives it a size.
    if (bytes > 0) {
      block->data = RawAlloc(bytes, zero);
      if (!block->data) return OutOfMemory();
      block->size = block->capacity = bytes;
    }
    void* data = block->data;
    uint32_t id = HandleTable::Instance().Add(std::move(block));
    // dataOwner_ lets HandleOf map the data pointer back to its handle.
    if (data) dataOwner_[data] = id;
    memtest::CountBlocks(counter_, 1);
    return MakeHandle<HANDLE>(id);
  }

  HANDLE ReAlloc(HANDLE h, SIZE_T bytes, UINT flags) {
    std::lock_guard guard(lock_);
    bool zero = flags & GMEM_ZEROINIT;
    bool mayMove = flags & GMEM_MOVEABLE;
    if (auto it = fixed_.find(h); it != fixed_.end()) {
      // GMEM_MODIFY returns the handle unchanged without resizing, and no flags are stored.
      if (flags & GMEM_MODIFY) return h;
      FixedBlock& block = it->second;
      if (bytes <= block.capacity) {
        if (zero && bytes > block.size) std::memset(static_cast<char*>(h) + block.size, 0, bytes - block.size);
        block.size = bytes;
        return h;
      }
      // A fixed block moves only when the caller allows it.
      if (!mayMove || bytes > kMaxBlockSize || memtest::TakeAllocation(counter_)) return OutOfMemory();
      // The new pointer is returned and the old one freed, so the caller's old pointer no longer
      // names the block; the live-block count is unchanged.
      void* p = MoveInto(h, block.size, bytes, zero);
      if (!p) return OutOfMemory();
      fixed_.erase(it);
      RawFree(h);
      fixed_[p] = FixedBlock{bytes, bytes};
      return p;
    }
    auto block = FindMoveable(h);
    if (!block) return nullptr;
    if (flags & GMEM_MODIFY) return h;
    // Size 0 discards the data but keeps the handle, and a locked block refuses.
    if (bytes == 0) {
      if (block->locks > 0) return OutOfMemory();
      if (block->data) dataOwner_.erase(block->data);
      RawFree(block->data);
      block->data = nullptr;
      block->size = block->capacity = 0;
      return h;
    }
    // Within capacity the data stays where it is, even while locked.
    if (block->data && bytes <= block->capacity) {
      if (zero && bytes > block->size) std::memset(static_cast<char*>(block->data) + block->size, 0, bytes - block->size);
      block->size = bytes;
      return h;
    }
    // Locked data stays where the caller's pointer is, unless the caller allows a move.
    if ((block->locks > 0 && !mayMove) || bytes > kMaxBlockSize || memtest::TakeAllocation(counter_))
      return OutOfMemory();
    // A 16-byte block grown to 64 gets new storage holding the first 16 bytes, with zeros after
    // them under GMEM_ZEROINIT; the handle stays the same while its data pointer and dataOwner_
    // entry change. A discarded block has nothing to copy.
    void* p = MoveInto(block->data, block->size, bytes, zero);
    if (!p) return OutOfMemory();
    if (block->data) dataOwner_.erase(block->data);
    RawFree(block->data);
    block->data = p;
    block->size = block->capacity = bytes;
    dataOwner_[p] = HandleId(h);
    return h;
  }

  HANDLE Free(HANDLE h) {
    if (!h) return nullptr;
    std::lock_guard guard(lock_);
    if (auto it = fixed_.find(h); it != fixed_.end()) {
      fixed_.erase(it);
      RawFree(h);
      memtest::CountBlocks(counter_, -1);
      return nullptr;
    }
    // A value that is neither a known fixed pointer nor a 32-bit id is returned with
    // ERROR_INVALID_HANDLE, as is an id of another kind; success returns null.
    if (!IsHandleId(h)) return Invalid(h);
    auto object = HandleTable::Instance().Remove(HandleId(h), kind_);
    auto block = std::dynamic_pointer_cast<MoveableBlock>(object);
    if (!block) return Invalid(h);
    // Windows frees a block even while it is locked.
    if (block->data) dataOwner_.erase(block->data);
    // The data itself is freed by the block's destructor once object and block, and any other
    // holder, let go.
    memtest::CountBlocks(counter_, -1);
    return nullptr;
  }

  void* Lock(HANDLE h) {
    std::lock_guard guard(lock_);
    // Fixed blocks have no lock count: Lock returns the pointer and Unlock always succeeds.
    if (fixed_.count(h)) return h;
    auto block = FindMoveable(h);
    if (!block) return nullptr;
    if (!block->data) {
      SetLastError(ERROR_DISCARDED);
      return nullptr;
    }
    if (block->locks < GMEM_LOCKCOUNT) ++block->locks;
    return block->data;
  }

  BOOL Unlock(HANDLE h) {
    std::lock_guard guard(lock_);
    if (fixed_.count(h)) return TRUE;
    auto block = FindMoveable(h);
    if (!block) return FALSE;
    if (block->locks == 0) {
      SetLastError(ERROR_NOT_LOCKED);
      return FALSE;
    }
    // Reaching zero returns FALSE with NO_ERROR, telling the caller the block is now unlocked
    // rather than that the call failed.
    if (--block->locks > 0) return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
  }

  SIZE_T Size(HANDLE h) {
    std::lock_guard guard(lock_);
    if (auto it = fixed_.find(h); it != fixed_.end()) return it->second.size;
    auto block = FindMoveable(h);
    // An invalid handle and a discarded block both report 0.
    return block ? block->size : 0;
  }

  HANDLE HandleOf(const void* p) {
    std::lock_guard guard(lock_);
    void* key = const_cast<void*>(p);
    // Only the start of a block is found; a pointer into its middle fails with
    // ERROR_INVALID_HANDLE.
    if (fixed_.count(key)) return key;
    if (auto it = dataOwner_.find(key); it != dataOwner_.end()) return MakeHandle<HANDLE>(it->second);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }

  UINT Flags(HANDLE h) {
    std::lock_guard guard(lock_);
    if (fixed_.count(h)) return 0;
    auto block = FindMoveable(h);
    if (!block) return GMEM_INVALID_HANDLE;
    // The low bits carry the lock count, and GMEM_DISCARDED is added when no storage is held;
    // fixed blocks report 0.
    return static_cast<UINT>(block->locks) | (block->data ? 0 : GMEM_DISCARDED);
  }

 private:
  // A moveable handle is a 32-bit id; anything wider is a pointer we do not own, and must
  // not be truncated into some other block's id.
  static bool IsHandleId(HANDLE h) { return reinterpret_cast<uintptr_t>(h) <= 0xFFFFFFFFu; }

  std::shared_ptr<MoveableBlock> FindMoveable(HANDLE h) {
    if (!h || !IsHandleId(h)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    return LookupHandle<MoveableBlock>(h, kind_);
  }

  static HANDLE OutOfMemory() {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  static HANDLE Invalid(HANDLE h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return h;
  }

  const HandleKind kind_;
  const memtest::Allocator counter_;
  std::mutex lock_;
  std::unordered_map<void*, FixedBlock> fixed_;
  std::unordered_map<void*, uint32_t> dataOwner_;  // moveable data -> its handle id
};

// Never destroyed: blocks may be freed from atexit paths.
Allocator& Local() {
  // Local and Global keep separate maps and handle kinds, so memory from one family is unknown to
  // the other.
  static auto* a = new Allocator(HandleKind::LocalMemory, memtest::Allocator::Local);
  return *a;
}
Allocator& Global() {
  static auto* a = new Allocator(HandleKind::GlobalMemory, memtest::Allocator::Global);
  return *a;
}

}  // namespace
}  // namespace winplat

using winplat::Global;
using winplat::Local;

HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) { return Local().Alloc(uFlags, uBytes); }
HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) { return Local().ReAlloc(hMem, uBytes, uFlags); }
HLOCAL WINAPI LocalFree(HLOCAL hMem) { return Local().Free(hMem); }
LPVOID WINAPI LocalLock(HLOCAL hMem) { return Local().Lock(hMem); }
BOOL WINAPI LocalUnlock(HLOCAL hMem) { return Local().Unlock(hMem); }
SIZE_T WINAPI LocalSize(HLOCAL hMem) { return Local().Size(hMem); }
HLOCAL WINAPI LocalHandle(LPCVOID pMem) { return Local().HandleOf(pMem); }
UINT WINAPI LocalFlags(HLOCAL hMem) { return Local().Flags(hMem); }

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) { return Global().Alloc(uFlags, dwBytes); }
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) { return Global().ReAlloc(hMem, dwBytes, uFlags); }
HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) { return Global().Free(hMem); }
LPVOID WINAPI GlobalLock(HGLOBAL hMem) { return Global().Lock(hMem); }
BOOL WINAPI GlobalUnlock(HGLOBAL hMem) { return Global().Unlock(hMem); }
SIZE_T WINAPI GlobalSize(HGLOBAL hMem) { return Global().Size(hMem); }
HGLOBAL WINAPI GlobalHandle(LPCVOID pMem) { return Global().HandleOf(pMem); }
UINT WINAPI GlobalFlags(HGLOBAL hMem) { return Global().Flags(hMem); }
