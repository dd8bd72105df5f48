#include <win/memory.h>
#include <winplat/process/memory_testing.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using winplat::memtest::Allocator;
namespace memtest = winplat::memtest;

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memtest::ClearFailures();
    localBase_ = memtest::LiveBlocks(Allocator::Local);
    globalBase_ = memtest::LiveBlocks(Allocator::Global);
    heapBase_ = memtest::LiveBlocks(Allocator::Heap);
  }
  void TearDown() override {
    memtest::ClearFailures();
    EXPECT_EQ(memtest::LiveBlocks(Allocator::Local), localBase_) << "local blocks leaked";
    EXPECT_EQ(memtest::LiveBlocks(Allocator::Global), globalBase_) << "global blocks leaked";
    EXPECT_EQ(memtest::LiveBlocks(Allocator::Heap), heapBase_) << "heap blocks leaked";
  }
  size_t localBase_ = 0, globalBase_ = 0, heapBase_ = 0;
};

void Fill(HGLOBAL h, size_t n) {
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(i * 7 + 1);
  GlobalUnlock(h);
}

bool Holds(HGLOBAL h, size_t n) {
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  bool ok = p != nullptr;
  for (size_t i = 0; ok && i < n; ++i) ok = p[i] == static_cast<unsigned char>(i * 7 + 1);
  GlobalUnlock(h);
  return ok;
}

TEST_F(MemoryTest, MoveableHandleSurvivesGrowingReAllocWithDataAndZeroedTail) {
  HGLOBAL h = GlobalAlloc(GHND, 64);
  ASSERT_NE(h, nullptr);
  Fill(h, 64);
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalSize(h), 1u << 20);
  EXPECT_TRUE(Holds(h, 64));
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  bool zero = true;
  for (size_t i = 64; i < (1 << 20); ++i) zero = zero && p[i] == 0;
  EXPECT_TRUE(zero);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST_F(MemoryTest, BlocksOfSeveralMegabytesKeepTheirSizeDataAndZeroes) {
  // Blocks this large come from their own aligned host allocation; one freed and taken again
  // must still come back zeroed when asked, and growing one keeps its bytes.
  const size_t kBig = (3u << 20) + 5;
  for (int round = 0; round < 2; ++round) {
    HLOCAL fixed = LocalAlloc(LPTR, kBig);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(LocalSize(fixed), kBig);
    auto* p = static_cast<unsigned char*>(fixed);
    bool zero = true;
    for (size_t i = 0; i < kBig; ++i) zero = zero && p[i] == 0;
    EXPECT_TRUE(zero) << "round " << round;
    std::memset(p, 0xA5, kBig);
    EXPECT_EQ(LocalFree(fixed), nullptr);
  }
  HGLOBAL h = GlobalAlloc(GHND, kBig);
  ASSERT_NE(h, nullptr);
  Fill(h, kBig);
  EXPECT_EQ(GlobalReAlloc(h, 2 * kBig, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalSize(h), 2 * kBig);
  EXPECT_TRUE(Holds(h, kBig));
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST_F(MemoryTest, FailedReAllocKeepsTheOldBlock) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 100);
  Fill(h, 100);
  memtest::FailNthAllocation(Allocator::Global, 1);
  SetLastError(0);
  EXPECT_EQ(GlobalReAlloc(h, 5000, GMEM_MOVEABLE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(GlobalSize(h), 100u);
  EXPECT_TRUE(Holds(h, 100));
  // The failure was one-shot: the same request now succeeds.
  EXPECT_EQ(GlobalReAlloc(h, 5000, GMEM_MOVEABLE), h);
  EXPECT_TRUE(Holds(h, 100));
  GlobalFree(h);

  void* fixed = LocalAlloc(LMEM_FIXED, 16);
  memtest::FailAllAllocations(Allocator::Local, true);
  EXPECT_EQ(LocalReAlloc(fixed, 4096, LMEM_MOVEABLE), nullptr);
  EXPECT_EQ(LocalSize(fixed), 16u);
  memtest::FailAllAllocations(Allocator::Local, false);
  LocalFree(fixed);
}

TEST_F(MemoryTest, LockedOrFixedBlocksMoveOnlyWhenAllowed) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 32);
  void* p = GlobalLock(h);
  EXPECT_EQ(GlobalReAlloc(h, 4096, 0), nullptr) << "a locked block must stay where its pointer is";
  EXPECT_EQ(GlobalReAlloc(h, 16, 0), h) << "shrinking happens in place";
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE), h);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u) << "the lock count survives a move";
  EXPECT_EQ(GlobalHandle(GlobalLock(h)), h);
  GlobalFree(h);

  void* fixed = GlobalAlloc(GPTR, 32);
  EXPECT_EQ(GlobalReAlloc(fixed, 4096, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  void* moved = GlobalReAlloc(fixed, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(GlobalSize(moved), 4096u);
  EXPECT_EQ(static_cast<char*>(moved)[4095], 0);
  GlobalFree(moved);
}

TEST_F(MemoryTest, FixedBlocksArePointersAndMoveableOnesAreHandles) {
  void* fixed = LocalAlloc(LPTR, 40);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(static_cast<char*>(fixed)[39], 0);
  EXPECT_EQ(LocalLock(fixed), fixed);
  EXPECT_TRUE(LocalUnlock(fixed));
  EXPECT_EQ(LocalHandle(fixed), fixed);
  EXPECT_EQ(LocalFlags(fixed), 0u);
  EXPECT_EQ(LocalFree(fixed), nullptr);

  HLOCAL h = LocalAlloc(LHND, 40);
  void* p = LocalLock(h);
  EXPECT_NE(p, static_cast<void*>(h));
  EXPECT_EQ(LocalHandle(p), h);
  LocalUnlock(h);
  LocalFree(h);
}

TEST_F(MemoryTest, LockCountRisesAndFallsAndUnderflowIsAnError) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
  GlobalLock(h);
  GlobalLock(h);
  EXPECT_EQ(GlobalFlags(h), 2u);
  EXPECT_TRUE(GlobalUnlock(h));
  SetLastError(ERROR_INVALID_DATA);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  GlobalFree(h);
}

TEST_F(MemoryTest, ZeroSizedMoveableBlockIsDiscardedUntilReAllocated) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalFlags(h), static_cast<UINT>(GMEM_DISCARDED));
  EXPECT_EQ(GlobalReAlloc(h, 10, GMEM_MOVEABLE), h);
  EXPECT_NE(GlobalLock(h), nullptr);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
  EXPECT_EQ(GlobalSize(h), 0u);
  GlobalFree(h);
}

TEST_F(MemoryTest, StaleAndForeignHandlesFailWithoutHarm) {
  HGLOBAL stale = GlobalAlloc(GMEM_MOVEABLE, 8);
  GlobalFree(stale);
  void* staleFixed = GlobalAlloc(GMEM_FIXED, 8);
  GlobalFree(staleFixed);
  HLOCAL local = LocalAlloc(LMEM_MOVEABLE, 8);
  HGLOBAL live = GlobalAlloc(GMEM_MOVEABLE, 8);
  // A pointer-sized value whose low half equals a live handle id is not that handle.
  auto* wide = reinterpret_cast<HGLOBAL>((uintptr_t{1} << 40) | reinterpret_cast<uintptr_t>(live));

  for (HGLOBAL h : {stale, staleFixed, static_cast<HGLOBAL>(local), wide}) {
    SCOPED_TRACE(reinterpret_cast<uintptr_t>(h));
    SetLastError(0);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFlags(h), static_cast<UINT>(GMEM_INVALID_HANDLE));
    EXPECT_EQ(GlobalReAlloc(h, 100, GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
  EXPECT_EQ(GlobalSize(live), 8u);
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  LocalFree(local);
  GlobalFree(live);
}

TEST_F(MemoryTest, HeapDestroyFreesEveryBlockAndInvalidatesTheHandle) {
  size_t heaps = memtest::LiveHeaps();
  HANDLE heap = HeapCreate(0, 0, 0);
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(memtest::LiveHeaps(), heaps + 1);
  void* blocks[10];
  for (auto& b : blocks) b = HeapAlloc(heap, HEAP_ZERO_MEMORY, 100);
  EXPECT_EQ(memtest::LiveBlocks(Allocator::Heap), heapBase_ + 10);
  EXPECT_EQ(HeapSize(heap, 0, blocks[3]), 100u);
  EXPECT_TRUE(HeapDestroy(heap));
  EXPECT_EQ(memtest::LiveBlocks(Allocator::Heap), heapBase_);
  EXPECT_EQ(memtest::LiveHeaps(), heaps);
  EXPECT_EQ(HeapAlloc(heap, 0, 8), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(HeapFree(heap, 0, blocks[0]));
  EXPECT_FALSE(HeapDestroy(heap));
}

TEST_F(MemoryTest, HeapBlocksBelongToTheirHeap) {
  HANDLE a = HeapCreate(0, 0, 0), b = HeapCreate(0, 0, 0);
  void* p = HeapAlloc(a, 0, 16);
  EXPECT_FALSE(HeapFree(b, 0, p));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(HeapSize(b, 0, p), static_cast<SIZE_T>(-1));
  EXPECT_TRUE(HeapFree(a, 0, nullptr));
  EXPECT_EQ(HeapReAlloc(a, HEAP_REALLOC_IN_PLACE_ONLY, p, 4096), nullptr);
  std::memset(p, 'x', 16);
  void* q = HeapReAlloc(a, HEAP_ZERO_MEMORY, p, 4096);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(static_cast<char*>(q)[15], 'x');
  EXPECT_EQ(static_cast<char*>(q)[16], 0);
  EXPECT_TRUE(HeapFree(a, 0, q));
  EXPECT_FALSE(HeapFree(a, 0, q)) << "a second free is refused, not a double free";
  HeapDestroy(a);
  HeapDestroy(b);
}

TEST_F(MemoryTest, HeapWithMaximumRefusesToGrowPastIt) {
  HANDLE heap = HeapCreate(0, 0, 1000);
  void* p = HeapAlloc(heap, 0, 600);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(HeapAlloc(heap, 0, 600), nullptr);
  EXPECT_EQ(HeapReAlloc(heap, 0, p, 1200), nullptr);
  EXPECT_NE(HeapAlloc(heap, 0, 400), nullptr);
  HeapDestroy(heap);
  EXPECT_EQ(HeapCreate(0, 2000, 1000), nullptr);
}

TEST_F(MemoryTest, ProcessHeapIsStableAndCannotBeDestroyed) {
  HANDLE heap = GetProcessHeap();
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(GetProcessHeap(), heap);
  EXPECT_FALSE(HeapDestroy(heap));
  void* p = HeapAlloc(heap, 0, 10);
  EXPECT_TRUE(HeapFree(heap, 0, p));
}

TEST_F(MemoryTest, InjectedFailuresHitOnlyTheirAllocatorAndTheirTurn) {
  memtest::FailNthAllocation(Allocator::Local, 3);
  void* a = LocalAlloc(LPTR, 8);
  void* b = LocalAlloc(LPTR, 8);
  SetLastError(0);
  EXPECT_EQ(LocalAlloc(LPTR, 8), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  void* d = LocalAlloc(LPTR, 8);
  EXPECT_NE(d, nullptr);
  for (void* p : {a, b, d}) LocalFree(p);

  memtest::FailAllAllocations(Allocator::Heap, true);
  EXPECT_EQ(HeapCreate(0, 0, 0), nullptr);
  EXPECT_EQ(HeapAlloc(GetProcessHeap(), 0, 8), nullptr);
  void* g = GlobalAlloc(GPTR, 8);
  EXPECT_NE(g, nullptr);
  GlobalFree(g);
  memtest::ClearFailures();
  void* h = HeapAlloc(GetProcessHeap(), 0, 8);
  EXPECT_NE(h, nullptr);
  HeapFree(GetProcessHeap(), 0, h);
}

TEST_F(MemoryTest, ImpossibleSizesFailInsteadOfReservingHostMemory) {
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(-16)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(0x80000000u)), nullptr);
}

}  // namespace
