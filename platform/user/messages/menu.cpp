// Menus as programs build them (CreatePopupMenu, AppendMenu, CheckMenuItem, ...) and popup
// menus tracked for the user: the test robot chooses the command, as a person would, and the
// owner hears WM_INITMENUPOPUP before and WM_COMMAND after, as on Windows. Menu bars are kept
// with their windows but take no room in them.
#include <winplat/text/codepage.h>
#include <winplat/machine/handles.h>
#include <winplat/text/text.h>
#include <winplat/user/user_testing.h>
#include <winplat/user/user_window.h>

#include <algorithm>
#include <deque>
#include <map>

using namespace winplat;
using namespace winplat::user;

#ifndef ERROR_INVALID_MENU_HANDLE
#define ERROR_INVALID_MENU_HANDLE 1401L
#endif
#ifndef ERROR_CHILD_WINDOW_MENU
// Set by SetMenu for a WS_CHILD window.
#define ERROR_CHILD_WINDOW_MENU 1436L
#endif
#ifndef ERROR_MENU_ITEM_NOT_FOUND
// Set when Take, ModifyMenuW or SetMenuDefaultItem cannot find the item.
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#endif

namespace {

// One entry of a menu. flags holds the bits left by MakeItem, and MF_POPUP decides whether popup
// or id carries the item's target.
struct MenuItem {
  UINT flags = 0;
  UINT_PTR id = 0;
  HMENU popup = nullptr;
  std::u16string text;
};

// Stored in the shared handle table as HandleKind::Other, so lookups must check the cast.
struct Menu : HandleObject {
  HandleKind Kind() const override { return HandleKind::Other; }
  std::vector<MenuItem> items;
  UINT defaultId = static_cast<UINT>(-1);
};

// A handle of another Other-kind object fails the dynamic cast and is reported as an invalid menu.
std::shared_ptr<Menu> FindMenu(HMENU h) {
  auto m = std::dynamic_pointer_cast<Menu>(HandleTable::Instance().Find(HandleId(h), HandleKind::Other));
  if (!m) SetLastError(ERROR_INVALID_MENU_HANDLE);
  return m;
}

// One mutex guards item changes, the menu-bar map, the choice queue, the tracked records and the
// window menus.
std::mutex g_menuLock;
std::map<HWND, HMENU>& MenuBars() {
  static std::map<HWND, HMENU> m;
  return m;
}
std::deque<UINT>& Choices() {
  static std::deque<UINT> q;
  return q;
}
std::vector<testing::MenuRecord>& Tracked() {
  static std::vector<testing::MenuRecord> v;
  return v;
}

// The item an id or a position names, looking into submenus for ids as Windows does.
MenuItem* Locate(HMENU h, UINT item, UINT flags, HMENU* in = nullptr) {
  // By position, only this menu's own items count. By id, the search is depth-first, so the first
  // match in item order wins, and *in receives the menu that holds it.
  auto m = FindMenu(h);
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (in) *in = h;
    return &m->items[item];
  }
  for (auto& it : m->items) {
    // Popup items never match an id, because they name a submenu rather than a command.
    if (!(it.flags & MF_POPUP) && it.id == item) {
      if (in) *in = h;
      return &it;
    }
    if (it.flags & MF_POPUP)
      if (MenuItem* sub = Locate(it.popup, item, flags, in)) return sub;
  }
  return nullptr;
}

// Strips the bits that only say how to apply the item. Text is kept only for string items, so
// separators, bitmaps and owner-drawn items carry none.
MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, const char16_t* text) {
  MenuItem it;
  it.flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE);
  if (flags & MF_POPUP) it.popup = reinterpret_cast<HMENU>(idOrPopup);
  else it.id = idOrPopup;
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) it.text = text;
  return it;
}

// Both menus are checked before the lock is taken. An insert by command goes before the last item
// with that id; with no match, the item is appended.
BOOL Insert(HMENU h, UINT position, UINT flags, UINT_PTR idOrPopup, const char16_t* text, bool append) {
  auto m = FindMenu(h);
  if (!m) return FALSE;
  if ((flags & MF_POPUP) && !FindMenu(reinterpret_cast<HMENU>(idOrPopup))) return FALSE;
  MenuItem it = MakeItem(flags, idOrPopup, text);
  std::lock_guard lock(g_menuLock);
  size_t at = m->items.size();
  if (!append) {
    if (flags & MF_BYPOSITION) {
      // A position past the end clamps: position 9 in a 3-item menu inserts at 3.
      at = std::min<size_t>(position, m->items.size());  // -1 appends
    } else {
      for (size_t i = 0; i < m->items.size(); ++i)
        if (!(m->items[i].flags & MF_POPUP) && m->items[i].id == position) at = i;
    }
  }
  m->items.insert(m->items.begin() + static_cast<ptrdiff_t>(at), std::move(it));
  return TRUE;
}

// Removes the item from whichever menu holds it, possibly a submenu. DeleteMenu also destroys the
// item's submenu, while RemoveMenu leaves it to the caller.
BOOL Take(HMENU h, UINT position, UINT flags, bool destroy) {
  HMENU in = nullptr;
  MenuItem* it = Locate(h, position, flags, &in);
  if (!it) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // The popup handle is read before erase, because erase invalidates the item.
  HMENU popup = (it->flags & MF_POPUP) ? it->popup : nullptr;
  auto m = FindMenu(in);
  {
    std::lock_guard lock(g_menuLock);
    // The item's index comes from its address within the vector.
    m->items.erase(m->items.begin() + (it - m->items.data()));
  }
  if (destroy && popup) DestroyMenu(popup);
  return TRUE;
}

// Converts text only for string items; for the other kinds the argument is not a string.
std::u16string Ansi(LPCSTR text, UINT flags) {
  return text && !(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) ? AnsiToWide(text) : std::u16string();
}

// Collects the ids a person could pick. Disabled, grayed and separator items are skipped, and a
// disabled popup hides its whole submenu.
void EnabledCommands(HMENU h, std::vector<UINT>* out) {
  auto m = FindMenu(h);
  if (!m) return;
  for (const auto& it : m->items) {
    if (it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) continue;
    if (it.flags & MF_POPUP) EnabledCommands(it.popup, out);
    else out->push_back(static_cast<UINT>(it.id));
  }
}

}  // namespace

namespace winplat::user::testing {
// Choices are used in order, one for each TrackPopupMenu call, whether or not that menu offers the
// command.
void QueueMenuChoice(UINT command) {
  std::lock_guard lock(g_menuLock);
  Choices().push_back(command);
}
// Returns a copy, so callers can read it while more menus are tracked.
std::vector<MenuRecord> TrackedMenus() {
  std::lock_guard lock(g_menuLock);
  return Tracked();
}
}  // namespace winplat::user::testing

// Both kinds make the same object; a menu becomes a bar only through SetMenu.
HMENU WINAPI CreateMenu(void) { return AddHandle<HMENU>(std::make_shared<Menu>()); }
HMENU WINAPI CreatePopupMenu(void) { return CreateMenu(); }

BOOL WINAPI DestroyMenu(HMENU menu) {
  auto m = FindMenu(menu);
  if (!m) return FALSE;
  // The menu leaves the table before its submenus are destroyed, so a menu that contains itself
  // fails FindMenu and the recursion stops.
  HandleTable::Instance().Remove(HandleId(menu), HandleKind::Other);
  // Submenus go with their menu.
  for (auto& it : m->items)
    if ((it.flags & MF_POPUP) && FindMenu(it.popup)) DestroyMenu(it.popup);
  std::lock_guard lock(g_menuLock);
  // Any window whose bar was this menu loses it, so GetMenu then returns null.
  for (auto i = MenuBars().begin(); i != MenuBars().end();) i = i->second == menu ? MenuBars().erase(i) : std::next(i);
  return TRUE;
}

BOOL WINAPI IsMenu(HMENU menu) { return FindMenu(menu) ? TRUE : FALSE; }

BOOL WINAPI AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  // The position argument is unused when appending.
  return Insert(menu, 0, flags, idOrPopup, reinterpret_cast<const char16_t*>(text), true);
}
BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  std::u16string w = Ansi(text, flags);
  return Insert(menu, 0, flags, idOrPopup, w.c_str(), true);
}
BOOL WINAPI InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  return Insert(menu, position, flags, idOrPopup, reinterpret_cast<const char16_t*>(text), false);
}
BOOL WINAPI InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  std::u16string w = Ansi(text, flags);
  return Insert(menu, position, flags, idOrPopup, w.c_str(), false);
}

BOOL WINAPI ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  MenuItem* it = Locate(menu, position, flags);
  if (!it) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  std::lock_guard lock(g_menuLock);
  *it = MakeItem(flags, idOrPopup, reinterpret_cast<const char16_t*>(text));
  return TRUE;
}
BOOL WINAPI ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  std::u16string w = Ansi(text, flags);
  return ModifyMenuW(menu, position, flags, idOrPopup, reinterpret_cast<LPCWSTR>(w.c_str()));
}

BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags) { return Take(menu, position, flags, false); }
BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags) { return Take(menu, position, flags, true); }

DWORD WINAPI CheckMenuItem(HMENU menu, UINT item, UINT check) {
  // Locate reads MF_BYPOSITION from check. The previous MF_CHECKED bit is returned, or -1 when the
  // item is missing.
  MenuItem* it = Locate(menu, item, check);
  if (!it) return static_cast<DWORD>(-1);
  std::lock_guard lock(g_menuLock);
  DWORD was = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~static_cast<UINT>(MF_CHECKED)) | (check & MF_CHECKED);
  return was;
}

BOOL WINAPI CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  bool found = false;
  // Missing items in first..last are skipped. With first 2, last 4 and check 3, items 2 and 4 lose
  // their check and item 3 gets MF_CHECKED with MFT_RADIOCHECK. TRUE needs check to name an item
  // that was found.
  for (UINT i = first; i <= last; ++i) {
    MenuItem* it = Locate(menu, i, flags);
    if (!it) continue;
    std::lock_guard lock(g_menuLock);
    bool on = i == check;
    found = found || on;
    it->flags = on ? ((it->flags | MF_CHECKED) | MFT_RADIOCHECK) : (it->flags & ~static_cast<UINT>(MF_CHECKED));
  }
  return found ? TRUE : FALSE;
}

BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  MenuItem* it = Locate(menu, item, enable);
  if (!it) return -1;
  std::lock_guard lock(g_menuLock);
  // Returns the previous grayed and disabled bits, so a plain enabled item gives 0.
  BOOL was = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
  it->flags = (it->flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return was;
}

UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuItem* it = Locate(menu, item, flags);
  if (!it) return static_cast<UINT>(-1);
  std::lock_guard lock(g_menuLock);
  UINT state = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_DEFAULT | MF_HILITE);
  if (it->flags & MF_POPUP) {
    auto sub = FindMenu(it->popup);
    // A popup keeps only its low flag byte and puts its submenu's item count above it: MF_POPUP
    // (0x10) with 3 items gives 0x310.
    state = (state & 0xFF) | (static_cast<UINT>(sub ? sub->items.size() : 0) << 8);
  }
  return state;
}

int WINAPI GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int count, UINT flags) {
  MenuItem* it = Locate(menu, item, flags);
  if (!it) return 0;
  // A null buffer asks for the length in characters, without the terminator.
  if (!text) return static_cast<int>(it->text.size());
  int copied = 0;
  CopyOut(it->text, text, count, &copied);
  return copied;
}
int WINAPI GetMenuStringA(HMENU menu, UINT item, LPSTR text, int count, UINT flags) {
  MenuItem* it = Locate(menu, item, flags);
  if (!it) return 0;
  std::string a = WideToAnsi(it->text);
  if (!text) return static_cast<int>(a.size());
  if (count <= 0) return 0;
  // Leaves room for the terminator: count 4 with text "Open" copies "Ope" and returns 3.
  size_t n = std::min(a.size(), static_cast<size_t>(count - 1));
  std::copy_n(a.data(), n, text);
  text[n] = 0;
  return static_cast<int>(n);
}

int WINAPI GetMenuItemCount(HMENU menu) {
  auto m = FindMenu(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU menu, int position) {
  auto m = FindMenu(menu);
  // Out-of-range positions and popup items both give -1.
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
  const auto& it = m->items[static_cast<size_t>(position)];
  return (it.flags & MF_POPUP) ? static_cast<UINT>(-1) : static_cast<UINT>(it.id);
}

HMENU WINAPI GetSubMenu(HMENU menu, int position) {
  auto m = FindMenu(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  const auto& it = m->items[static_cast<size_t>(position)];
  return (it.flags & MF_POPUP) ? it.popup : nullptr;
}

BOOL WINAPI SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
  auto m = FindMenu(menu);
  if (!m) return FALSE;
  std::lock_guard lock(g_menuLock);
  // MF_DEFAULT is cleared on every item first, so at most one item carries it; -1 only clears.
  for (auto& it : m->items) it.flags &= ~static_cast<UINT>(MF_DEFAULT);
  if (item == static_cast<UINT>(-1)) return TRUE;
  for (size_t i = 0; i < m->items.size(); ++i) {
    // Searches only this menu, not its submenus, unlike Locate.
    if (byPosition ? i == item : (!(m->items[i].flags & MF_POPUP) && m->items[i].id == item)) {
      m->items[i].flags |= MF_DEFAULT;
      return TRUE;
    }
  }
  SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
  return FALSE;
}

UINT WINAPI GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags) {
  (void)flags;
  auto m = FindMenu(menu);
  if (!m) return static_cast<UINT>(-1);
  // flags is unused; the first item carrying MF_DEFAULT, in order, is returned.
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].flags & MF_DEFAULT) return byPosition ? static_cast<UINT>(i) : static_cast<UINT>(m->items[i].id);
  return static_cast<UINT>(-1);
}

HMENU WINAPI GetMenu(HWND hwnd) {
  std::lock_guard lock(g_menuLock);
  // Returns only bars set through SetMenu.
  auto it = MenuBars().find(hwnd);
  return it == MenuBars().end() ? nullptr : it->second;
}

BOOL WINAPI SetMenu(HWND hwnd, HMENU menu) {
  auto w = FindWindowObject(hwnd);
  if (!w) return FALSE;
  // Child windows cannot hold a bar. Setting a bar leaves the previous one undestroyed.
  if (w->style & WS_CHILD) {
    SetLastError(ERROR_CHILD_WINDOW_MENU);
    return FALSE;
  }
  if (menu && !FindMenu(menu)) return FALSE;
  std::lock_guard lock(g_menuLock);
  if (menu) MenuBars()[hwnd] = menu;
  else MenuBars().erase(hwnd);
  return TRUE;
}

// Bars take no room and are not drawn, so this only checks the window.
BOOL WINAPI DrawMenuBar(HWND hwnd) { return FindWindowObject(hwnd) ? TRUE : FALSE; }

// The window menu: made on first use with the commands a dialog's caption offers.
HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL revert) {
  // Kept per window in a map separate from MenuBars and guarded by g_menuLock as well.
  static std::map<HWND, HMENU> menus;
  if (!FindWindowObject(hwnd)) return nullptr;
  std::unique_lock lock(g_menuLock);
  auto it = menus.find(hwnd);
  if (revert) {
    if (it != menus.end()) {
      HMENU old = it->second;
      menus.erase(it);
      // The lock is dropped before DestroyMenu, because DestroyMenu takes g_menuLock itself and
      // the mutex is not recursive.
      lock.unlock();
      DestroyMenu(old);
    }
    return nullptr;
  }
  // A stored menu that was destroyed through DestroyMenu is built again.
  if (it != menus.end() && FindMenu(it->second)) return it->second;
  // AppendMenuW takes g_menuLock inside Insert, so the lock is released while the menu is built.
  lock.unlock();
  HMENU m = CreatePopupMenu();
  AppendMenuW(m, MF_STRING, SC_RESTORE, u"&Restore");
  AppendMenuW(m, MF_STRING, SC_MINIMIZE, u"Mi&nimize");
  AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(m, MF_STRING, SC_CLOSE, u"&Close\tAlt+F4");
  lock.lock();
  menus[hwnd] = m;
  return m;
}

BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect) {
  (void)x, (void)y, (void)reserved, (void)rect;
  // Nothing is shown, so position and rect play no part; the choice comes from the queue filled by
  // QueueMenuChoice.
  if (!FindMenu(menu)) return FALSE;
  if (!FindWindowObject(owner)) return FALSE;
  bool notify = !(flags & TPM_NONOTIFY);
  if (notify) {
    Send(owner, WM_ENTERMENULOOP, TRUE, 0);
    Send(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  }
  testing::MenuRecord record;
  record.owner = owner;
  // Commands are gathered after WM_INITMENUPOPUP, so items the owner enabled or grayed there are
  // counted as they now stand.
  EnabledCommands(menu, &record.commands);
  UINT choice = 0;
  {
    std::lock_guard lock(g_menuLock);
    if (!Choices().empty()) {
      choice = Choices().front();
      Choices().pop_front();
    }
  }
  // Only an enabled command of this menu can be chosen.
  if (std::find(record.commands.begin(), record.commands.end(), choice) == record.commands.end()) choice = 0;
  // An empty queue, or a command this menu does not offer, is recorded as 0.
  record.chosen = choice;
  {
    std::lock_guard lock(g_menuLock);
    Tracked().push_back(record);
  }
  if (notify) {
    Send(owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    Send(owner, WM_EXITMENULOOP, TRUE, 0);
  }
  // With TPM_RETURNCMD the command is returned and nothing is posted. Otherwise WM_COMMAND is
  // posted rather than sent, so the owner handles it after this call returns, and TPM_NONOTIFY
  // suppresses it.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(choice);
  if (choice && notify) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(choice, 0), 0);
  return TRUE;
}
