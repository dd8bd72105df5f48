// HeapCreate and friends: each heap owns its blocks, so destroying it frees them all.
#include "memory_faults.h"

#include <win/memory.h>
#include <winplat/machine/handles.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace winplat {
namespace {

// Counts heaps made by HeapCreate and not yet destroyed; the process heap is not included.
std::atomic<long> g_liveHeaps{0};

// A heap in the handle table; blocks maps each pointer handed out to its size, and used, the sum
// of those sizes, is what Fits checks against maximum, where 0 means no limit.
struct Heap final : HandleObject {
  struct Block {
    size_t size;
    // Set equal to size when storage is taken; a later shrink keeps it, so regrowing up to it
    // stays in place.
    size_t capacity;
  };

  explicit Heap(size_t maximum) : maximum(maximum) {}
  // After HeapDestroy has released the heap, blocks is empty and this frees nothing more.
  ~Heap() override { Release(); }
  HandleKind Kind() const override { return HandleKind::Heap; }

  void Release() {
    std::lock_guard guard(lock);
    for (auto& [p, block] : blocks) RawFree(p);
    memtest::CountBlocks(memtest::Allocator::Heap, -static_cast<long>(blocks.size()));
    blocks.clear();
    used = 0;
  }

  // A heap created with a maximum never grows past it.
  bool Fits(size_t more) const { return maximum == 0 || (more <= maximum && used <= maximum - more); }

  std::mutex lock;
  const size_t maximum;
  size_t used = 0;
  std::unordered_map<void*, Block> blocks;
};

// Handle ids fit in 32 bits, so null and wider values fail here before any table lookup.
std::shared_ptr<Heap> FindHeap(HANDLE h) {
  if (reinterpret_cast<uintptr_t>(h) > 0xFFFFFFFFu || !h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return LookupHandle<Heap>(h, HandleKind::Heap);
}

void* OutOfMemory() {
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}

// Made once, on the first GetProcessHeap call, with no maximum.
HANDLE g_processHeap = nullptr;
std::once_flag g_processHeapOnce;

}  // namespace
}  // namespace winplat

using namespace winplat;

HANDLE WINAPI HeapCreate(DWORD flOptions, SIZE_T dwInitialSize, SIZE_T dwMaximumSize) {
  (void)flOptions;
  // flOptions is ignored and the initial size is only checked against the maximum; no storage is
  // taken up front.
  if (dwMaximumSize != 0 && dwInitialSize > dwMaximumSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (memtest::TakeAllocation(memtest::Allocator::Heap)) return OutOfMemory();
  ++g_liveHeaps;
  return AddHandle<HANDLE>(std::make_shared<Heap>(dwMaximumSize));
}

BOOL WINAPI HeapDestroy(HANDLE hHeap) {
  // Called so the process heap handle is set before the comparison; the process heap can never be
  // destroyed.
  GetProcessHeap();
  if (hHeap && hHeap == g_processHeap) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!FindHeap(hHeap)) return FALSE;
  // Removing the entry drops the table's reference, and the blocks are freed right after, whoever
  // else still holds the heap.
  auto object = HandleTable::Instance().Remove(HandleId(hHeap), HandleKind::Heap);
  auto heap = std::dynamic_pointer_cast<Heap>(object);
  if (!heap) return FALSE;
  // Free now, even if another thread still holds the object for a moment.
  heap->Release();
  --g_liveHeaps;
  return TRUE;
}

LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
  auto heap = FindHeap(hHeap);
  if (!heap) return nullptr;
  // Size and injected failures are checked before taking the heap lock; the maximum is checked
  // under it.
  if (dwBytes > kMaxBlockSize || memtest::TakeAllocation(memtest::Allocator::Heap)) return OutOfMemory();
  std::lock_guard guard(heap->lock);
  if (!heap->Fits(dwBytes)) return OutOfMemory();
  void* p = RawAlloc(dwBytes, dwFlags & HEAP_ZERO_MEMORY);
  if (!p) return OutOfMemory();
  heap->blocks[p] = Heap::Block{dwBytes, dwBytes};
  heap->used += dwBytes;
  memtest::CountBlocks(memtest::Allocator::Heap, 1);
  return p;
}

LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
  auto heap = FindHeap(hHeap);
  if (!heap) return nullptr;
  std::lock_guard guard(heap->lock);
  auto it = heap->blocks.find(lpMem);
  if (it == heap->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Heap::Block& block = it->second;
  bool zero = dwFlags & HEAP_ZERO_MEMORY;
  // Growth is checked against the maximum before either path, and a shrink always stays in place.
  if (dwBytes > block.size && !heap->Fits(dwBytes - block.size)) return OutOfMemory();
  if (dwBytes <= block.capacity) {
    if (zero && dwBytes > block.size) std::memset(static_cast<char*>(lpMem) + block.size, 0, dwBytes - block.size);
    heap->used = heap->used - block.size + dwBytes;
    block.size = dwBytes;
    return lpMem;
  }
  // A block of 10 bytes grown to 20 with HEAP_ZERO_MEMORY gets new storage, 10 copied bytes and 10
  // zeros; HEAP_REALLOC_IN_PLACE_ONLY refuses any move, and the live-block count stays the same as
  // one block replaces another.
  if ((dwFlags & HEAP_REALLOC_IN_PLACE_ONLY) || dwBytes > kMaxBlockSize ||
      memtest::TakeAllocation(memtest::Allocator::Heap))
    return OutOfMemory();
  void* p = RawAlloc(dwBytes, false);
  if (!p) return OutOfMemory();
  std::memcpy(p, lpMem, block.size);
  if (zero) std::memset(static_cast<char*>(p) + block.size, 0, dwBytes - block.size);
  heap->used = heap->used - block.size + dwBytes;
  heap->blocks.erase(it);
  RawFree(lpMem);
  heap->blocks[p] = Heap::Block{dwBytes, dwBytes};
  return p;
}

BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem) {
  (void)dwFlags;
  auto heap = FindHeap(hHeap);
  if (!heap) return FALSE;
  // A null pointer succeeds once the heap handle is valid.
  if (!lpMem) return TRUE;
  std::lock_guard guard(heap->lock);
  auto it = heap->blocks.find(lpMem);
  if (it == heap->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  heap->used -= it->second.size;
  heap->blocks.erase(it);
  RawFree(lpMem);
  memtest::CountBlocks(memtest::Allocator::Heap, -1);
  return TRUE;
}

SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem) {
  (void)dwFlags;
  auto heap = FindHeap(hHeap);
  // Failure returns (SIZE_T)-1, not 0.
  if (!heap) return static_cast<SIZE_T>(-1);
  std::lock_guard guard(heap->lock);
  auto it = heap->blocks.find(const_cast<void*>(lpMem));
  if (it == heap->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return static_cast<SIZE_T>(-1);
  }
  return it->second.size;
}

HANDLE WINAPI GetProcessHeap(void) {
  std::call_once(g_processHeapOnce, [] { g_processHeap = AddHandle<HANDLE>(std::make_shared<Heap>(0)); });
  return g_processHeap;
}

namespace winplat::memtest {
size_t LiveHeaps() { return static_cast<size_t>(g_liveHeaps.load()); }
}  // namespace winplat::memtest
