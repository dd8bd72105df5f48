// Window classes: registration, look-up by name or atom, and the classes the system provides.
#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>
#include <winplat/user/user_window.h>

#include <algorithm>

using namespace winplat;
using namespace winplat::user;

namespace {

// Every registered class, built-in and application, kept in registration order. `FindClass` scans
// it front to back, so the order decides which of several same-named classes a name look-up
// returns.
struct ClassTable {
  std::vector<std::shared_ptr<WindowClass>> classes;
  // The atom for the next registration. The first class gets 0xC000 and the next 0xC001; this
  // counter is only ever incremented, so neither unregistering nor a reload hands an atom out
  // again.
  ATOM nextAtom = 0xC000;
};

ClassTable& Classes() {
  static ClassTable table;
  return table;
}

// This one mutex guards both the class table and the procedure charset map. It is not recursive,
// so nothing that registers a class may be called while it is held.
std::mutex& ClassLock() {
  static std::mutex m;
  return m;
}

// Maps each window procedure to whether it expects Unicode. `Register` overwrites an entry, while
// `NoteProcCharset` only adds one for a procedure not yet recorded.
std::map<WNDPROC, bool>& ProcCharsets() {
  static std::map<WNDPROC, bool> m;
  return m;
}

// Class names may be atoms (MAKEINTATOM) or strings.
std::u16string ClassNameArg(LPCWSTR name, ATOM* atom) {
  *atom = 0;
  // A pointer value small enough to be an integer resource is an atom. The returned name is then
  // empty, so callers must test the atom first.
  if (IS_INTRESOURCE(name)) {
    *atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    return {};
  }
  return std::u16string(WideView(name));
}

// Instance is ignored, so this is true for every non-system class. `FindClass` adds the instance
// comparison itself.
bool AppClass(const WindowClass& c, HINSTANCE instance) {
  // Application classes are per module unless global; with one process and tests loading
  // modules freely, any module's class is found, the asked-for module's first.
  (void)instance;
  return !c.system;
}

ATOM Register(WindowClass c) {
  // Only built-in classes may have an empty name.
  if (c.name.empty() && !c.system) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard lock(ClassLock());
  auto& t = Classes();
  for (auto& e : t.classes) {
    // Names compare case-insensitively. Built-in classes clash with each other regardless of
    // module, while application classes clash only within one module. An application class may
    // therefore share a built-in class's name.
    if (EqualsNoCase(e->name, c.name) && e->system == c.system && (c.system || e->instance == c.instance)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  c.atom = t.nextAtom++;
  // Recorded before the move below empties `c`.
  if (c.proc) ProcCharsets()[c.proc] = c.unicode;
  // Held by `shared_ptr`, so a window's `cls` pointer stays valid after the class leaves the
  // table.
  t.classes.push_back(std::make_shared<WindowClass>(std::move(c)));
  return t.classes.back()->atom;
}

}  // namespace

namespace winplat::user {

void NoteProcCharset(WNDPROC proc, bool unicode) {
  if (!proc) return;
  std::lock_guard lock(ClassLock());
  ProcCharsets().emplace(proc, unicode);
}

bool ProcIsUnicode(WNDPROC proc) {
  std::lock_guard lock(ClassLock());
  auto it = ProcCharsets().find(proc);
  // A procedure never recorded is treated as Unicode.
  return it == ProcCharsets().end() ? true : it->second;
}

std::shared_ptr<WindowClass> FindClass(std::u16string_view name, HINSTANCE instance) {
  // Called before taking the lock, because registering the built-in classes takes the same
  // non-recursive lock.
  RegisterSystemClasses();
  std::lock_guard lock(ClassLock());
  std::shared_ptr<WindowClass> found;
  for (auto& c : Classes().classes) {
    if (!EqualsNoCase(c->name, name)) continue;
    if (AppClass(*c, instance) && c->instance == instance) return c;
    // Falls back to the first non-system match, else the built-in one. For example, with built-in
    // "Button" listed before module A's "button", a look-up for module B first keeps the built-in
    // class and then replaces it with A's class, which it returns.
    if (!found || found->system) found = c;
  }
  return found;
}

// Exact atom match with no module check.
std::shared_ptr<WindowClass> FindClassAtom(ATOM atom) {
  RegisterSystemClasses();
  std::lock_guard lock(ClassLock());
  for (auto& c : Classes().classes)
    if (c->atom == atom) return c;
  return nullptr;
}

ATOM RegisterSystemClass(const char16_t* name, WNDPROC proc, int wndExtra, HBRUSH background, UINT style) {
  WindowClass c;
  c.name = name;
  c.proc = proc;
  c.unicode = true;
  c.wndExtra = wndExtra;
  c.background = background;
  // Built-in classes always carry `CS_GLOBALCLASS`, whatever style the caller passes.
  c.style = style | CS_GLOBALCLASS;
  c.system = true;
  return Register(std::move(c));
}

}  // namespace winplat::user

namespace winplat::user {
void RegisterButtonClass();
void RegisterEditClass();
void RegisterStaticClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterScrollBarClass();
void RegisterDialogClass();
void RegisterProgressClass();
void RegisterUpDownClass();
void RegisterTabClass();
void ResetWindowState();

void RegisterSystemClasses() {
  static std::once_flag once;
  // The first look-up or registration registers every built-in class once, and installs the reload
  // handler once.
  std::call_once(once, [] {
    RegisterButtonClass();
    RegisterEditClass();
    RegisterStaticClass();
    RegisterListBoxClass();
    RegisterComboBoxClass();
    RegisterScrollBarClass();
    RegisterDialogClass();
    RegisterProgressClass();
    RegisterUpDownClass();
    RegisterTabClass();
    // On reload, window state is reset before the application classes are dropped. Built-in
    // classes stay with their atoms, since `call_once` will not register them again.
    OnMachineReload([] {
      ResetWindowState();
      std::lock_guard lock(ClassLock());
      auto& v = Classes().classes;
      v.erase(std::remove_if(v.begin(), v.end(), [](auto& c) { return !c->system; }), v.end());
    });
  });
}
}  // namespace winplat::user

namespace {

// Fits the plain and Ex structures of both character sets, reading only the fields they share.
template <class WC>
WindowClass FromWndClass(const WC& wc, std::u16string name, bool unicode) {
  WindowClass c;
  c.name = std::move(name);
  c.style = wc.style;
  c.proc = wc.lpfnWndProc;
  c.unicode = unicode;
  c.clsExtra = wc.cbClsExtra;
  c.wndExtra = wc.cbWndExtra;
  c.instance = wc.hInstance;
  c.icon = wc.hIcon;
  c.cursor = wc.hCursor;
  c.background = wc.hbrBackground;
  return c;
}

// Registers the built-in classes first, so they precede every application class in the table. A
// class needs a procedure, and each extra-byte count must lie within 0..40000.
ATOM RegisterChecked(WindowClass c) {
  RegisterSystemClasses();
  if (!c.proc || c.wndExtra < 0 || c.clsExtra < 0 || c.wndExtra > 40000 || c.clsExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(std::move(c));
}

}  // namespace

ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
  // A class cannot be registered under an atom.
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return RegisterChecked(FromWndClass(*wc, std::u16string(WideView(wc->lpszClassName)), true));
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return RegisterChecked(FromWndClass(*wc, AnsiToWide(wc->lpszClassName), false));
}

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
  // `cbSize` must equal the structure size exactly.
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return RegisterChecked(FromWndClass(*wc, std::u16string(WideView(wc->lpszClassName)), true));
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return RegisterChecked(FromWndClass(*wc, AnsiToWide(wc->lpszClassName), false));
}

BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  RegisterSystemClasses();
  ATOM atom;
  std::u16string name = ClassNameArg(className, &atom);
  // Because `FindClass` ignores the module for application classes, this may find and remove
  // another module's class of the same name.
  std::shared_ptr<WindowClass> c = atom ? FindClassAtom(atom) : FindClass(name, instance);
  if (!c || c->system) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // Compares the class object by identity, refusing while any live window was created from it. The
  // scan runs without the class lock.
  for (uint32_t id : HandleTable::Instance().Ids(HandleKind::Window)) {
    auto w = std::dynamic_pointer_cast<Window>(HandleTable::Instance().Find(id, HandleKind::Window));
    if (w && w->cls == c) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
  }
  std::lock_guard lock(ClassLock());
  auto& v = Classes().classes;
  v.erase(std::remove(v.begin(), v.end(), c), v.end());
  return TRUE;
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  // An atom passes through unchanged; a string is widened first.
  if (IS_INTRESOURCE(className)) return UnregisterClassW(reinterpret_cast<LPCWSTR>(className), instance);
  std::u16string name = AnsiToWide(className);
  return UnregisterClassW(name.c_str(), instance);
}

BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSW wc) {
  ATOM atom;
  std::u16string name = ClassNameArg(className, &atom);
  auto c = atom ? FindClassAtom(atom) : FindClass(name, instance);
  if (!c || !wc) {
    // A missing class is reported ahead of a null output structure.
    SetLastError(c ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *wc = WNDCLASSW{};
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = c->clsExtra;
  wc->cbWndExtra = c->wndExtra;
  wc->hInstance = c->instance;
  wc->hIcon = c->icon;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  // The caller's own pointer is stored, whether a string or an atom value.
  wc->lpszClassName = className;
  return TRUE;
}

BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA wc) {
  // `name` must outlive `arg`, which points into it.
  std::u16string name = IS_INTRESOURCE(className) ? std::u16string() : AnsiToWide(className);
  WNDCLASSW w;
  LPCWSTR arg = IS_INTRESOURCE(className) ? reinterpret_cast<LPCWSTR>(className) : name.c_str();
  // Unlike the wide version, a null output structure is reported before the class look-up.
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!GetClassInfoW(instance, arg, &w)) return FALSE;
  *wc = WNDCLASSA{};
  wc->style = w.style;
  wc->lpfnWndProc = w.lpfnWndProc;
  wc->cbClsExtra = w.cbClsExtra;
  wc->cbWndExtra = w.cbWndExtra;
  wc->hInstance = w.hInstance;
  wc->hIcon = w.hIcon;
  wc->hCursor = w.hCursor;
  wc->hbrBackground = w.hbrBackground;
  wc->lpszClassName = className;
  return TRUE;
}

int WINAPI GetClassNameW(HWND hwnd, LPWSTR name, int count) {
  auto w = FindWindowObject(hwnd);
  // An unknown window returns 0 without setting an error.
  if (!w) return 0;
  if (!name || count <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  int copied = 0;
  CopyOut(w->cls->name, name, count, &copied);
  return copied;
}

int WINAPI GetClassNameA(HWND hwnd, LPSTR name, int count) {
  auto w = FindWindowObject(hwnd);
  if (!w) return 0;
  if (!name || count <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::string a = WideToAnsi(w->cls->name);
  // Leaves room for the terminator. For example, "Button" with count 4 copies "But" and returns 3.
  size_t n = std::min<size_t>(a.size(), size_t(count - 1));
  std::copy_n(a.data(), n, name);
  name[n] = 0;
  return static_cast<int>(n);
}
