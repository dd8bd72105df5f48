// Shared by the memory calls: injected failures, live-block counts and the size limit.
#pragma once

#include <winplat/process/memory_testing.h>

#include <cstddef>

namespace winplat::memtest {

// True when this allocation must fail; counts the request either way.
bool TakeAllocation(Allocator allocator);
void CountBlocks(Allocator allocator, long delta);

}  // namespace winplat::memtest

namespace winplat {

// A 32-bit process never gets a single block of 2 GiB or more; refusing such requests
// also keeps a wrapped negative size from reserving host memory.
constexpr size_t kMaxBlockSize = 0x7FFF0000;

// Fresh block storage of at least one byte; null when the host has none.
void* RawAlloc(size_t size, bool zero);
void RawFree(void* p);

}  // namespace winplat
