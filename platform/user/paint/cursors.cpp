// LoadCursor: the system's shared cursors, one handle per id for the process.
#include <win/windows.h>
#include <winplat/machine/handles.h>

#include <map>
#include <mutex>

#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

namespace {

struct SystemCursor : winplat::HandleObject {
  winplat::HandleKind Kind() const override { return winplat::HandleKind::Other; }
};

bool IsSystemCursorId(ULONG_PTR id) { return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651 && id != 32647); }

HCURSOR Load(HINSTANCE instance, ULONG_PTR id) {
  // Ids are small integers in the pointer; a real name would lie far above them.
  if (instance || id > 0xFFFF || !IsSystemCursorId(id)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  static std::mutex mutex;
  static std::map<ULONG_PTR, HCURSOR> cursors;
  std::lock_guard guard(mutex);
  HCURSOR& cursor = cursors[id];
  if (!cursor) cursor = winplat::AddHandle<HCURSOR>(std::make_shared<SystemCursor>());
  return cursor;
}

}  // namespace

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) { return Load(instance, reinterpret_cast<ULONG_PTR>(name)); }
HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name) { return Load(instance, reinterpret_cast<ULONG_PTR>(name)); }
