#include "memory_faults.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <sys/mman.h>

namespace winplat::memtest {
namespace {

struct Faults {
  int countdown = 0;  // the allocation that fails when it reaches 1
  bool all = false;
};

std::mutex g_lock;
Faults g_faults[3];
std::atomic<long> g_live[3];

int Index(Allocator allocator) { return static_cast<int>(allocator); }

}  // namespace

bool TakeAllocation(Allocator allocator) {
  std::lock_guard guard(g_lock);
  Faults& f = g_faults[Index(allocator)];
  if (f.all) return true;
  if (f.countdown > 0 && --f.countdown == 0) return true;
  return false;
}

void CountBlocks(Allocator allocator, long delta) { g_live[Index(allocator)] += delta; }

void FailNthAllocation(Allocator allocator, int nth) {
  std::lock_guard guard(g_lock);
  g_faults[Index(allocator)].countdown = nth > 0 ? nth : 0;
}

void FailAllAllocations(Allocator allocator, bool on) {
  std::lock_guard guard(g_lock);
  g_faults[Index(allocator)].all = on;
}

void ClearFailures() {
  std::lock_guard guard(g_lock);
  for (auto& f : g_faults) f = Faults();
}

size_t LiveBlocks(Allocator allocator) { return static_cast<size_t>(g_live[Index(allocator)].load()); }

}  // namespace winplat::memtest

namespace winplat {

namespace {
const size_t kHugePage = size_t(2) << 20;
}

void* RawAlloc(size_t size, bool zero) {
  if (size == 0) size = 1;
  // The largest blocks (a printer driver's band, a few MB) are backed by huge pages where the
  // host allows: a first touch then costs two page faults instead of a thousand.
  if (size >= kHugePage) {
    const size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
    void* p = nullptr;
    if (posix_memalign(&p, kHugePage, rounded) != 0) return nullptr;
    madvise(p, rounded, MADV_HUGEPAGE);
    if (zero) std::memset(p, 0, size);
    return p;
  }
  return zero ? std::calloc(1, size) : std::malloc(size);
}

void RawFree(void* p) { std::free(p); }

}  // namespace winplat
