// The system's cursors by id (LoadCursor with no module). The machine has no pointer to show
// them on: a cursor is a handle that window classes keep.
#pragma once

#include <win/base.h>
#include <win/error.h>

#ifndef IDC_ARROW
#define IDC_ARROW ((LPCSTR)(ULONG_PTR)32512)
#define IDC_IBEAM ((LPCSTR)(ULONG_PTR)32513)
#define IDC_WAIT ((LPCSTR)(ULONG_PTR)32514)
#define IDC_CROSS ((LPCSTR)(ULONG_PTR)32515)
#define IDC_UPARROW ((LPCSTR)(ULONG_PTR)32516)
#define IDC_SIZE ((LPCSTR)(ULONG_PTR)32640)
#define IDC_ICON ((LPCSTR)(ULONG_PTR)32641)
#define IDC_SIZENWSE ((LPCSTR)(ULONG_PTR)32642)
#define IDC_SIZENESW ((LPCSTR)(ULONG_PTR)32643)
#define IDC_SIZEWE ((LPCSTR)(ULONG_PTR)32644)
#define IDC_SIZENS ((LPCSTR)(ULONG_PTR)32645)
#define IDC_SIZEALL ((LPCSTR)(ULONG_PTR)32646)
#define IDC_NO ((LPCSTR)(ULONG_PTR)32648)
#define IDC_HAND ((LPCSTR)(ULONG_PTR)32649)
#define IDC_APPSTARTING ((LPCSTR)(ULONG_PTR)32650)
#define IDC_HELP ((LPCSTR)(ULONG_PTR)32651)
#endif

// A system cursor (instance null, an IDC_ id) is shared and never destroyed; null with
// ERROR_RESOURCE_NAME_NOT_FOUND for another id, and for a module's own cursor, which no
// module of this package carries.
WINBASEAPI HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
WINBASEAPI HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name);
#ifdef __cplusplus
// A program may pass the id forms to the wide call, as Windows' headers let it.
inline HCURSOR LoadCursorW(HINSTANCE instance, LPCSTR id) { return LoadCursorW(instance, reinterpret_cast<LPCWSTR>(id)); }
#endif
