// CloseHandle: one call for every kind of kernel object; each kind's object decides what
// closing means through KernelObject::Closed.
#include <win/files.h>
#include <winplat/machine/kernel_object.h>
#include <winplat/sync/waitable.h>

BOOL WINAPI CloseHandle(HANDLE hObject) {
  // Threads, processes and the sync objects (and the two pseudo-handles) close through
  // their own area, which keeps named objects' machine-wide references.
  uint32_t pseudo = winplat::HandleId(hObject);
  if (pseudo >= 0xFFFFFFFE || winplat::IsKernelObjectHandle(hObject)) return winplat::CloseKernelObject(hObject);
  auto& table = winplat::HandleTable::Instance();
  uint32_t id = winplat::HandleId(hObject);
  auto object = std::dynamic_pointer_cast<winplat::KernelObject>(table.FindAny(id));
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Another thread may have closed it in between: only the one that removes it closes it.
  if (!table.RemoveAny(id)) return FALSE;
  object->Closed(id);
  return TRUE;
}
