// Accelerator tables: keys that become commands before the focused window sees them.
#include <winplat/machine/handles.h>
#include <winplat/user/user_window.h>

#include <vector>

using namespace winplat;
using namespace winplat::user;

namespace {

struct AcceleratorTable : HandleObject {
  HandleKind Kind() const override { return HandleKind::Other; }
  std::vector<ACCEL> entries;
};

std::shared_ptr<AcceleratorTable> FindTable(HACCEL h) {
  return std::dynamic_pointer_cast<AcceleratorTable>(HandleTable::Instance().Find(HandleId(h), HandleKind::Other));
}

bool Held(int vk) { return GetKeyState(vk) < 0; }

// Whether the message is the entry's key with exactly its modifiers.
bool Matches(const ACCEL& a, const MSG& m) {
  bool virt = (a.fVirt & FVIRTKEY) != 0;
  if (virt) {
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return false;
    if ((m.wParam & 0xFFFF) != a.key) return false;
    return Held(VK_SHIFT) == ((a.fVirt & FSHIFT) != 0) && Held(VK_CONTROL) == ((a.fVirt & FCONTROL) != 0) &&
           Held(VK_MENU) == ((a.fVirt & FALT) != 0);
  }
  // A character entry: the character typed, Alt as the entry says.
  if (m.message != WM_CHAR && m.message != WM_SYSCHAR) return false;
  return (m.wParam & 0xFFFF) == a.key && Held(VK_MENU) == ((a.fVirt & FALT) != 0);
}

}  // namespace

HACCEL WINAPI CreateAcceleratorTableW(LPACCEL entries, int count) {
  if (!entries || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto t = std::make_shared<AcceleratorTable>();
  t->entries.assign(entries, entries + count);
  return AddHandle<HACCEL>(t);
}

HACCEL WINAPI CreateAcceleratorTableA(LPACCEL entries, int count) { return CreateAcceleratorTableW(entries, count); }

BOOL WINAPI DestroyAcceleratorTable(HACCEL table) {
  if (!FindTable(table)) return FALSE;
  HandleTable::Instance().Remove(HandleId(table), HandleKind::Other);
  return TRUE;
}

int WINAPI CopyAcceleratorTableW(HACCEL table, LPACCEL entries, int count) {
  auto t = FindTable(table);
  if (!t) return 0;
  if (!entries) return static_cast<int>(t->entries.size());
  int n = std::min(count, static_cast<int>(t->entries.size()));
  for (int i = 0; i < n; ++i) entries[i] = t->entries[static_cast<size_t>(i)];
  return n;
}

int WINAPI TranslateAcceleratorW(HWND hwnd, HACCEL table, LPMSG msg) {
  auto t = FindTable(table);
  if (!t || !msg || !FindWindowObject(hwnd)) return 0;
  for (const ACCEL& a : t->entries) {
    if (!Matches(a, *msg)) continue;
    // A command whose window is disabled is not sent, as Windows skips it.
    if (!IsWindowEnabled(hwnd)) return 0;
    Send(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}

int WINAPI TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg) { return TranslateAcceleratorW(hwnd, table, msg); }
