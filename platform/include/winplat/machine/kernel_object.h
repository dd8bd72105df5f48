// Objects that CloseHandle closes: files, and every other kind a kernel handle stands for
// (threads, processes, events, mutexes, semaphores, ...). Handles of other kinds (find
// handles, registry keys, windows, GDI objects) are not kernel handles; CloseHandle refuses
// them with ERROR_INVALID_HANDLE as Windows does.
#pragma once

#include <winplat/machine/handles.h>

#include <cstdint>

namespace winplat {

class KernelObject : public HandleObject {
 public:
  // Runs once the handle `id` has left the table, outside the table's lock; the object
  // stays alive while anyone still holds it. An object reachable through several handles
  // decides itself when its last one goes.
  virtual void Closed(uint32_t id) { (void)id; }
};

}  // namespace winplat
