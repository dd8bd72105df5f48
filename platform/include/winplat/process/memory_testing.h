// Test hooks of the memory calls: injected allocation failures and live-block counts.
#pragma once

#include <cstddef>

namespace winplat::memtest {

enum class Allocator { Local, Global, Heap };

// Every request that needs new memory counts as one allocation: Alloc, a ReAlloc that
// grows or moves the block, and HeapCreate for the heap allocator.

// The nth allocation of this allocator from now fails (1 = the next one); 0 cancels.
void FailNthAllocation(Allocator allocator, int nth);
// While on, every allocation of this allocator fails.
void FailAllAllocations(Allocator allocator, bool on);
// Cancels every injected failure.
void ClearFailures();

// Blocks allocated and not yet freed (for the heap allocator: over every heap, the
// process heap included; a destroyed heap's blocks are gone).
size_t LiveBlocks(Allocator allocator);
// Heaps created and not yet destroyed, the process heap not counted.
size_t LiveHeaps();

}  // namespace winplat::memtest
