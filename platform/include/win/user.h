// Windows, messages, dialogs and the standard controls, as <winuser.h> gives a Windows program.
#pragma once

#include <win/base.h>
#include <win/error.h>

// ---- Types -------------------------------------------------------------------------------------
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
// TIMERPROC: the timer callback gets the window, WM_TIMER, the timer id and the tick count at the
// time it fired. It runs in place of posting WM_TIMER to the window's procedure.
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef void(CALLBACK* SENDASYNCPROC)(HWND, UINT, ULONG_PTR, LRESULT);

// The class record RegisterClassW copies. Windows created with the class name get this procedure,
// style, cursor and background.
typedef struct tagWNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  // Extra bytes kept once per class. They are read and written at non-negative offsets through
  // GetClassLong-style access.
  int cbClsExtra;
  // Extra bytes reserved in each window of the class, addressed by GetWindowLongPtr at offsets 0
  // and up. A class whose windows act as dialogs needs at least DLGWINDOWEXTRA here.
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  // Either a real brush or a system colour index plus one, as in (HBRUSH)(COLOR_WINDOW + 1). The
  // plus one keeps COLOR_SCROLLBAR, which is 0, from reading as no brush.
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW;

typedef struct tagWNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
} WNDCLASSA, *PWNDCLASSA, *LPWNDCLASSA;

typedef struct tagWNDCLASSEXW {
  // Must be set to sizeof(WNDCLASSEXW) before RegisterClassExW, which uses it to recognise the
  // layout.
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  // Small icon for captions and the taskbar. When null, a small icon may be derived from hIcon.
  HICON hIconSm;
} WNDCLASSEXW, *PWNDCLASSEXW, *LPWNDCLASSEXW;

typedef struct tagWNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXA, *PWNDCLASSEXA, *LPWNDCLASSEXA;

// WM_NCCREATE and WM_CREATE deliver this through lParam, filled from CreateWindowEx's arguments.
// Note that the geometry fields run cy, cx, y, x, the reverse of the call's x, y, width, height.
typedef struct tagCREATESTRUCTW {
  // The last CreateWindowEx argument, unchanged. A window procedure usually stores it with
  // SetWindowLongPtr(GWLP_USERDATA) during WM_NCCREATE to bind an object to the window.
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

typedef struct tagCREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;

// One queued message, as GetMessage and PeekMessage fill it and as TranslateMessage and
// DispatchMessage read it.
typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // Tick count in milliseconds when the message was posted; GetMessageTime reports the same value
  // for the current message.
  DWORD time;
  // Cursor position in screen coordinates at post time. Map it with ScreenToClient before
  // comparing with client rectangles.
  POINT pt;
} MSG, *PMSG, *LPMSG;

// BeginPaint fills this and EndPaint must be given the same structure back.
typedef struct tagPAINTSTRUCT {
  HDC hdc;
  // Nonzero when the background still needs erasing, because WM_ERASEBKGND left it undone.
  BOOL fErase;
  // The invalid part of the client area, in client coordinates. Drawing outside it is clipped
  // away, so painting only this rectangle saves work.
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

// WM_WINDOWPOSCHANGING passes a writable copy of this, so a handler may change x, y, cx or cy
// before the move happens. WM_WINDOWPOSCHANGED reports the result.
typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

// Header at the start of every WM_NOTIFY lParam. The code field decides which larger structure the
// pointer may be cast to.
typedef struct tagNMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
} NMHDR, *LPNMHDR;

// WM_DRAWITEM lParam. CtlType holds an ODT_ value, itemAction ODA_ bits saying why drawing is
// asked, and itemState ODS_ bits for how the item should look.
typedef struct tagDRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
} DRAWITEMSTRUCT, *PDRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

// WM_MEASUREITEM lParam. The owner writes itemHeight, and for variable owner-draw lists itemWidth,
// before returning.
typedef struct tagMEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
} MEASUREITEMSTRUCT, *PMEASUREITEMSTRUCT, *LPMEASUREITEMSTRUCT;

// GetScrollInfo and SetScrollInfo read and write only the fields selected in fMask with SIF_ bits.
typedef struct tagSCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  // Thumb size in position units. The highest reachable position is nMax - nPage + 1; with nMin 0,
  // nMax 99 and nPage 10, positions run 0 to 90.
  UINT nPage;
  int nPos;
  int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

// Dialog templates, as resources and DialogBoxIndirectParam carry them (2-byte packed).
#pragma pack(push, 2)
typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  // Number of DLGITEMTEMPLATE entries that follow in the template. Each item begins on a DWORD
  // boundary after the variable-length menu, class and title arrays.
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
} DLGTEMPLATE, *LPDLGTEMPLATEW, *LPDLGTEMPLATEA;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;
// Control entry inside a dialog template. It is followed by class, title and creation-data arrays.
// The id is 16 bits, so control ids above 65535 cannot be expressed.
typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
} DLGITEMTEMPLATE;
#pragma pack(pop)
// 4+4+2+2+2+2+2 = 18 and 4+4+2+2+2+2+2 = 18. Natural alignment would pad each to 20 and break
// reading templates from resource bytes, which is why the 2-byte packing matters.
static_assert(sizeof(DLGTEMPLATE) == 18 && sizeof(DLGITEMTEMPLATE) == 18);

// ---- Window styles -----------------------------------------------------------------------------
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Equals WS_BORDER | WS_DLGFRAME, 0x00800000 | 0x00400000. Testing (style & WS_CAPTION) ==
// WS_CAPTION is the check for a title bar; a plain nonzero test also matches a bare border.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// Share bits with WS_GROUP and WS_TABSTOP. Which meaning applies depends on whether the window is
// a top-level captioned window or a dialog control, so the bits alone cannot tell them apart.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_CHILDWINDOW WS_CHILD
// Works out to 0x00CF0000: caption 0x00C00000, system menu 0x00080000, sizing frame 0x00040000,
// and the two box bits 0x00030000.
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
// Works out to 0x80880000: popup, border and system menu, with no caption.
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_MDICHILD 0x00000040L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

// Equal to INT_MIN, -2147483648, a value no real coordinate uses. CreateWindowEx can therefore
// tell "pick a default" apart from any actual position or size.
#define CW_USEDEFAULT ((int)0x80000000)

#define HWND_DESKTOP ((HWND)0)
#define HWND_BROADCAST ((HWND)0xffff)
// HWND_TOP and HWND_DESKTOP are both null. Which one is meant depends on the argument:
// SetWindowPos's insertAfter or a parent.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
// Negative pseudo-handles for SetWindowPos's insertAfter. HWND_TOPMOST is -1 and HWND_NOTOPMOST is
// -2; they are never real windows.
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST ((HWND)(LONG_PTR)-2)
// Used as a parent, -3 makes a message-only window that is never shown and is not listed by
// EnumWindows.
#define HWND_MESSAGE ((HWND)(LONG_PTR)-3)

// ---- Window data -------------------------------------------------------------------------------
#define GWL_WNDPROC (-4)
// Negative indices pick built-in window fields, while 0 and up address the cbWndExtra bytes. The
// GWLP_ names are for the pointer-sized calls, because the LONG versions cut a pointer to 32 bits
// on a 64-bit build.
#define GWLP_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWLP_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWLP_HWNDPARENT (-8)
// Reading the style returns WS_ bits plus the class's own low bits (BS_, ES_, SS_ and so on).
// Writing it takes effect for the frame only after SetWindowPos with SWP_FRAMECHANGED.
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWLP_USERDATA (-21)
#define GWL_ID (-12)
#define GWLP_ID (-12)
// Dialog window data, at the start of a dialog's extra bytes.
#define DWLP_MSGRESULT 0
// Byte offsets for GetWindowLongPtr on a dialog. The message result is at 0, the procedure right
// after an LRESULT (8 on a 64-bit build, 4 on 32-bit), and DWLP_USER after that at 16 or 8.
#define DWLP_DLGPROC ((LONG_PTR)sizeof(LRESULT))
#define DWLP_USER ((LONG_PTR)(DWLP_DLGPROC + sizeof(DLGPROC)))
#define DWL_MSGRESULT DWLP_MSGRESULT
#define DWL_DLGPROC DWLP_DLGPROC
#define DWL_USER DWLP_USER
// cbWndExtra a custom dialog class must reserve so the DWLP_ slots exist. On a 64-bit build the
// three slots use 24 of these 48 bytes.
#define DLGWINDOWEXTRA 48

// GetWindow commands. FIRST, LAST, NEXT and PREV walk the z-order among siblings, OWNER gives the
// owner rather than the parent, and CHILD gives the top child.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6

// GetAncestor modes. PARENT stops at the real parent, not the owner. ROOT climbs parents to the
// top-level window. ROOTOWNER then also follows owners.
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// ---- ShowWindow and SetWindowPos ---------------------------------------------------------------
#define SW_HIDE 0
// ShowWindow commands. Several names share a value, for example SW_SHOWMAXIMIZED and SW_MAXIMIZE
// are both 3. SW_SHOWDEFAULT takes the command the process was started with.
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

// SetWindowPos flags. NOSIZE, NOMOVE and NOZORDER make the matching arguments ignored, so a pure
// resize passes SWP_NOMOVE | SWP_NOZORDER and any x, y and insertAfter.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400

// RedrawWindow flags. INVALIDATE and VALIDATE add to or clear the update region. UPDATENOW sends
// WM_PAINT before returning instead of waiting for the queue to be empty.
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// ---- Messages ----------------------------------------------------------------------------------
#define WM_NULL 0x0000
// Sent during CreateWindowEx after WM_NCCREATE, with a CREATESTRUCT in lParam. Returning -1 makes
// CreateWindowEx destroy the window and return null.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
// Never posted as a stored message. GetMessage makes one up whenever the update region is not
// empty and no other messages wait. A handler that skips BeginPaint/EndPaint leaves the region
// invalid, and WM_PAINT keeps coming.
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
// Not sent to a window. When GetMessage takes it from the queue it returns 0, which ends a
// standard message loop. wParam carries PostQuitMessage's exit code.
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_SETTINGCHANGE 0x001A
#define WM_WININICHANGE 0x001A
#define WM_DEVMODECHANGE 0x001B
#define WM_ACTIVATEAPP 0x001C
#define WM_FONTCHANGE 0x001D
#define WM_ICONERASEBKGND 0x0027
#define WM_TIMECHANGE 0x001E
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_GETMINMAXINFO 0x0024
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
// First message a window gets, before WM_CREATE. Returning FALSE cancels creation, and
// CreateWindowEx returns null.
#define WM_NCCREATE 0x0081
// Last message a window gets, after WM_DESTROY and after its children are gone. Per-window data
// reachable through GWLP_USERDATA or SetProp should be released here and not used afterward.
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
// Controls answer with DLGC_ bits. IsDialogMessage uses them to decide whether Tab, arrows, Enter
// and characters go to the control or drive dialog navigation.
#define WM_GETDLGCODE 0x0087
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
// The first message a dialog procedure sees, after its controls exist. lParam carries the creation
// param. Returning TRUE lets the dialog manager set focus to the first tab stop.
#define WM_INITDIALOG 0x0110
// LOWORD(wParam) is the control, menu or accelerator id. HIWORD(wParam) is the notification code,
// 0 for a menu and 1 for an accelerator. lParam is the control's window, or null for a menu or
// accelerator.
#define WM_COMMAND 0x0111
// The low four bits of wParam are used by the system, so compare (wParam & 0xFFF0) with the SC_
// values.
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_UNINITMENUPOPUP 0x0125
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_ENTERIDLE 0x0121
#define WM_CHANGEUISTATE 0x0127
#define WM_UPDATEUISTATE 0x0128
#define WM_QUERYUISTATE 0x0129
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
// MOUSEFIRST and MOUSELAST bound the client mouse messages, for use as a message filter range in
// GetMessage or PeekMessage.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MOUSELAST 0x020D
#define WM_PARENTNOTIFY 0x0210
#define WM_CAPTURECHANGED 0x0215
#define WM_DEVICECHANGE 0x0219
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_PRINTCLIENT 0x0318
// Messages from WM_USER up are private to one window class. DM_SETDEFID and PBM_SETRANGE are both
// WM_USER + 1, so their meaning depends on the window that receives them. WM_APP and up are for a
// program's own classes.
#define WM_USER 0x0400
#define WM_APP 0x8000

// Compared after masking, so SC_CLOSE matches any wParam from 0xF060 to 0xF06F.
#define SC_CLOSE 0xF060
#define SC_MOVE 0xF010

// WM_NCHITTEST results.
#define HTNOWHERE 0
// HTCLIENT sends mouse messages to the client area. Returning HTCAPTION from WM_NCHITTEST makes a
// click there drag the window as a title bar would.
#define HTCLIENT 1
#define HTCAPTION 2

// LOWORD(wParam) of WM_ACTIVATE. WA_CLICKACTIVE means a mouse click caused the activation.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// wParam of WM_SIZE. lParam packs the new client width in the low word and height in the high
// word.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// Return values for WM_MOUSEACTIVATE. MA_NOACTIVATE lets the click through without activating the
// window.
#define MA_ACTIVATE 1
#define MA_NOACTIVATE 3

// Button bits in wParam of mouse messages, giving the state at the time of the message.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002

// The last argument of PeekMessage. NOREMOVE leaves the message queued, so a later GetMessage
// returns it again.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// SendMessageTimeout flags. ABORTIFHUNG returns at once when the target thread is not answering,
// instead of waiting the full timeout.
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002

#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
// Covers every QS_ bit above, so a wait on it wakes for any kind of input, post, timer, paint or
// sent message.
#define QS_ALLINPUT 0x04FF

// Virtual keys the controls and the dialog manager act on.
#define VK_BACK 0x08
// Virtual-key codes in wParam of WM_KEYDOWN and WM_KEYUP. Letters and digits have no names because
// their codes are the uppercase ASCII values.
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_INSERT 0x2D
#define VK_APPS 0x5D
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F5 0x74
#define VK_F10 0x79
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5

// ---- Dialogs -----------------------------------------------------------------------------------
#define DS_ABSALIGN 0x01L
// Dialog-template styles, kept in DLGTEMPLATE.style together with WS_ bits. They share its low
// word with no clash, since WS_ bits sit in the high word.
#define DS_SYSMODAL 0x02L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
// Works out to 0x48. DS_SETFONT tells the template parser that point size and face name follow the
// title.
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// Button and result ids. A push button with id IDCANCEL also gets Esc and the close box in a
// dialog, and MessageBox returns one of these.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11

// Both sit in the WM_USER range, so they mean something only to dialog windows.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
// Marks DM_GETDEFID's result: the high word holds this value when a default button exists, and the
// low word holds its id.
#define DC_HASDEFID 0x534B

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// Same bit as DLGC_WANTALLKEYS.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// The dialog class as an integer atom rather than a string. Pointer-sized values below 0x10000 are
// read as ids, not addresses.
#define WC_DIALOG (MAKEINTRESOURCEW(0x8002))

// ---- Buttons -----------------------------------------------------------------------------------
#define BS_PUSHBUTTON 0x00000000L
// Button types are numbers inside BS_TYPEMASK, not separate bits.
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_USERBUTTON 0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_PUSHBOX 0x0000000AL
#define BS_OWNERDRAW 0x0000000BL
// Test a type with (style & BS_TYPEMASK) == BS_CHECKBOX. BS_AUTORADIOBUTTON is 9, which is 8 | 1,
// so style & BS_DEFPUSHBUTTON is also nonzero for it.
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
#define BS_ICON 0x00000040L
#define BS_BITMAP 0x00000080L
#define BS_LEFT 0x00000100L
#define BS_RIGHT 0x00000200L
// BS_CENTER is BS_LEFT | BS_RIGHT, so horizontal alignment must be read as a two-bit field.
#define BS_CENTER 0x00000300L
#define BS_PUSHLIKE 0x00001000L
#define BS_MULTILINE 0x00002000L
#define BS_NOTIFY 0x00004000L
#define BS_FLAT 0x00008000L

// Button messages. BM_GETCHECK and BM_SETCHECK use the BST_ states; BM_CLICK sends the same
// BN_CLICKED a mouse click would.
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7

// BST_INDETERMINATE applies only to 3STATE buttons; PUSHED and FOCUS come only from BM_GETSTATE.
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

// Notification codes in HIWORD(wParam) of WM_COMMAND. All but BN_CLICKED need BS_NOTIFY.
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// ---- Edit controls -----------------------------------------------------------------------------
#define ES_LEFT 0x0000L
// Alignment is a two-bit field where ES_LEFT is 0, so test it as (style & 3) == ES_CENTER rather
// than by bit.
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L

// EM_GETSEL returns start in the low word and end in the high word, and fills the two DWORD
// pointers if given. EM_SETSEL with 0 and -1 selects all text.
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_REPLACESEL 0x00C2
#define EM_GETLINE 0x00C4
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_SETREADONLY 0x00CF
#define EM_GETPASSWORDCHAR 0x00D2
#define EM_GETLIMITTEXT 0x00D5
#define EM_POSFROMCHAR 0x00D6
#define EM_CHARFROMPOS 0x00D7

// Edit notifications in HIWORD(wParam) of WM_COMMAND. EN_UPDATE comes before the new text is
// shown, EN_CHANGE after.
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501

// ---- Static controls ---------------------------------------------------------------------------
#define SS_LEFT 0x00000000L
// Static types are numbers inside SS_TYPEMASK, not bits.
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_GRAYFRAME 0x00000008L
#define SS_WHITEFRAME 0x00000009L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_OWNERDRAW 0x0000000DL
#define SS_BITMAP 0x0000000EL
#define SS_ETCHEDHORZ 0x00000010L
#define SS_ETCHEDVERT 0x00000011L
#define SS_ETCHEDFRAME 0x00000012L
// Test a type with (style & SS_TYPEMASK) == SS_ICON. SS_OWNERDRAW is 0x0D, which contains both
// SS_ICON's 3 and SS_BLACKRECT's 4 as bits.
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define SS_SUNKEN 0x00001000L

// STM_SETIMAGE takes an IMAGE_ value in wParam and the handle in lParam, and returns the image it
// replaces.
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define STN_CLICKED 0

// Image kinds for LoadImage's type argument and for BM_SETIMAGE and STM_SETIMAGE.
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define IMAGE_ENHMETAFILE 3

// ---- Icons and cursors -------------------------------------------------------------------------
// The system's own pictures, loaded with a null instance.
#define IDI_APPLICATION ((LPCSTR)(ULONG_PTR)32512)
// Integer resource ids cast to pointers. They are looked up among the system's pictures when the
// instance is null.
#define IDI_HAND ((LPCSTR)(ULONG_PTR)32513)
#define IDI_QUESTION ((LPCSTR)(ULONG_PTR)32514)
#define IDI_EXCLAMATION ((LPCSTR)(ULONG_PTR)32515)
#define IDI_ASTERISK ((LPCSTR)(ULONG_PTR)32516)
#define IDI_WINLOGO ((LPCSTR)(ULONG_PTR)32517)
#define IDI_SHIELD ((LPCSTR)(ULONG_PTR)32518)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// LoadImage flags, OR-ed together. LR_LOADFROMFILE makes name a file path instead of a resource
// name.
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_CREATEDIBSECTION 0x00002000
// A shared image stays owned by the system: loading it again returns the same handle, and it must
// not be passed to DestroyIcon or DestroyCursor.
#define LR_SHARED 0x00008000

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
// DI_NORMAL is DI_MASK | DI_IMAGE, 3, which draws the icon with its transparent parts kept.
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008
#define DI_NOMIRROR 0x0010

// The id forms above are ANSI pointers; the wide calls take them as they are.
WINBASEAPI HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
WINBASEAPI HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name);
// Returns a generic handle; cast it to HICON, HCURSOR or HBITMAP according to type. cx and cy of 0
// with LR_DEFAULTSIZE pick the system size.
WINBASEAPI HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
WINBASEAPI HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
// Not for icons loaded with LR_SHARED.
WINBASEAPI BOOL WINAPI DestroyIcon(HICON icon);
WINBASEAPI BOOL WINAPI DestroyCursor(HCURSOR cursor);
WINBASEAPI BOOL WINAPI DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker,
                                  UINT flags);
WINBASEAPI BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON icon);
#ifdef __cplusplus
// A program may pass the id forms to the wide calls, as Windows' headers let it.
inline HICON LoadIconW(HINSTANCE instance, LPCSTR id) { return LoadIconW(instance, reinterpret_cast<LPCWSTR>(id)); }
#endif

// ---- List boxes --------------------------------------------------------------------------------
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
#define LBS_NOSEL 0x4000L
// Works out to 0x00A00003: notify, sort, vertical scroll bar and border.
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

#define LB_OKAY 0
// LB_ERR is returned where an index is expected, for example LB_GETCURSEL when nothing is
// selected. LB_ERRSPACE means the list ran out of memory.
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_GETSELCOUNT 0x0190
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2

// LBN_ERRSPACE is -2 and CBN_ERRSPACE is -1. As HIWORD(wParam) in WM_COMMAND they arrive as 0xFFFE
// and 0xFFFF, so compare the word cast to short.
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// ---- Combo boxes -------------------------------------------------------------------------------
#define CBS_SIMPLE 0x0001L
// Combo types occupy the low two bits: SIMPLE is 1, DROPDOWN 2, and DROPDOWNLIST 3 is both bits.
// Test them as (style & 3) == value.
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L
#define CBS_DISABLENOSCROLL 0x0800L

#define CB_OKAY 0
// CB_ERR and CB_ERRSPACE match LB_ERR and LB_ERRSPACE.
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158

#define CBN_ERRSPACE (-1)
// Combo notifications in HIWORD(wParam) of WM_COMMAND. SELENDOK and SELENDCANCEL come as the list
// closes, before or instead of SELCHANGE's final state.
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// ---- Scroll bars -------------------------------------------------------------------------------
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L

// Scroll-bar selectors. SB_HORZ and SB_VERT mean a window's built-in bars; SB_CTL means the window
// passed is itself a scroll-bar control.
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3

// Scroll requests in LOWORD(wParam) of WM_HSCROLL and WM_VSCROLL. Horizontal and vertical names
// share values, and the message tells which axis. For THUMBPOSITION and THUMBTRACK the high word
// holds a 16-bit position.
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
// SIF_ALL is 0x17 and leaves out SIF_DISABLENOSCROLL. That flag must be added on purpose to keep a
// bar shown but disabled when no scrolling is possible.
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

#define ESB_ENABLE_BOTH 0x0000
// DISABLE_BOTH is 3, LEFT | RIGHT. The UP and DOWN names reuse the same bits for vertical bars.
#define ESB_DISABLE_BOTH 0x0003
#define ESB_DISABLE_LEFT 0x0001
#define ESB_DISABLE_RIGHT 0x0002
#define ESB_DISABLE_UP 0x0001
#define ESB_DISABLE_DOWN 0x0002
#define ESB_DISABLE_LTUP ESB_DISABLE_LEFT
#define ESB_DISABLE_RTDN ESB_DISABLE_RIGHT

// Messages for scroll-bar controls, matching the SB_CTL forms of SetScrollPos and SetScrollInfo.
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_ENABLE_ARROWS 0x00E4
#define SBM_SETRANGEREDRAW 0x00E6
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA

// ---- Owner draw --------------------------------------------------------------------------------
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
// itemAction bits. DRAWENTIRE asks for a full redraw; SELECT and FOCUS mean only that state
// changed.
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
// itemState bits, combined. ODS_COMBOBOXEDIT marks drawing the item shown in a combo's selection
// field instead of its list.
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
#define ODS_DEFAULT 0x0020
#define ODS_HOTLIGHT 0x0040
#define ODS_INACTIVE 0x0080
#define ODS_NOACCEL 0x0100
#define ODS_NOFOCUSRECT 0x0200
#define ODS_COMBOBOXEDIT 0x1000

// ---- Message boxes -----------------------------------------------------------------------------
#define MB_OK 0x00000000L
// Button sets are numbers inside MB_TYPEMASK, so YESNOCANCEL, which is 3, must not be tested as
// OKCANCEL | ABORTRETRYIGNORE.
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_CANCELTRYCONTINUE 0x00000006L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
// MB_ICONEXCLAMATION is 0x30, the union of HAND and QUESTION's bits, so icons are read as (type &
// MB_ICONMASK) == value.
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONMASK 0x000000F0L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFBUTTON4 0x00000300L
// MB_DEFMASK selects the default-button field. DEFBUTTON2 makes the second button the one Enter
// presses.
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_HELP 0x00004000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000L
#define MB_TOPMOST 0x00040000L
#define MB_RIGHT 0x00080000L
#define MB_SERVICE_NOTIFICATION 0x00200000L

// ---- System colours ----------------------------------------------------------------------------
#define COLOR_SCROLLBAR 0
// Indices for GetSysColor and GetSysColorBrush, and, plus one, for WNDCLASS hbrBackground. The 3D
// names at the end are aliases that share values with the BTN entries.
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT

// ---- Classes -------------------------------------------------------------------------------
#define WC_BUTTONW u"Button"
// The u prefix makes these UTF-16 literals, usable as class names for CreateWindowExW.
#define WC_EDITW u"Edit"
#define WC_STATICW u"Static"
#define WC_LISTBOXW u"ListBox"
#define WC_COMBOBOXW u"ComboBox"
#define WC_SCROLLBARW u"ScrollBar"

// ---- Windows -----------------------------------------------------------------------------------
WINBASEAPI ATOM WINAPI RegisterClassW(const WNDCLASSW* wc);
WINBASEAPI ATOM WINAPI RegisterClassA(const WNDCLASSA* wc);
WINBASEAPI ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc);
WINBASEAPI ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc);
// Fails while any window of the class still exists.
WINBASEAPI BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance);
WINBASEAPI BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance);
WINBASEAPI BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSW wc);
WINBASEAPI BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA wc);
// count includes room for the terminating null. The return is characters copied, without it, and 0
// on failure.
WINBASEAPI int WINAPI GetClassNameW(HWND hwnd, LPWSTR name, int count);
WINBASEAPI int WINAPI GetClassNameA(HWND hwnd, LPSTR name, int count);

// Returns null on failure. WM_NCCREATE, WM_NCCALCSIZE and WM_CREATE reach the new window's
// procedure before this returns, so code there must not rely on the caller having stored the
// handle yet.
WINBASEAPI HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                                       int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                       LPVOID param);
WINBASEAPI HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                       int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                       LPVOID param);
// The short forms pass 0 as the extended style.
#define CreateWindowW(c, n, s, x, y, w, h, p, m, i, l) CreateWindowExW(0, c, n, s, x, y, w, h, p, m, i, l)
#define CreateWindowA(c, n, s, x, y, w, h, p, m, i, l) CreateWindowExA(0, c, n, s, x, y, w, h, p, m, i, l)
// Sends WM_DESTROY and then WM_NCDESTROY to the window and each child. It must be called on the
// thread that created the window.
WINBASEAPI BOOL WINAPI DestroyWindow(HWND hwnd);
WINBASEAPI BOOL WINAPI IsWindow(HWND hwnd);
WINBASEAPI BOOL WINAPI IsWindowVisible(HWND hwnd);
WINBASEAPI BOOL WINAPI IsWindowEnabled(HWND hwnd);
WINBASEAPI BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable);
WINBASEAPI BOOL WINAPI IsChild(HWND parent, HWND hwnd);
WINBASEAPI HWND WINAPI GetParent(HWND hwnd);
WINBASEAPI HWND WINAPI SetParent(HWND child, HWND newParent);
// Unlike GetParent, which may return an owner for popup windows, GA_PARENT only follows real
// parents.
WINBASEAPI HWND WINAPI GetAncestor(HWND hwnd, UINT flags);
WINBASEAPI HWND WINAPI GetWindow(HWND hwnd, UINT cmd);
WINBASEAPI HWND WINAPI GetTopWindow(HWND hwnd);
WINBASEAPI HWND WINAPI GetDesktopWindow(void);
WINBASEAPI DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
// Either argument may be null to match any class or any title. Only top-level windows are
// searched.
WINBASEAPI HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName);
WINBASEAPI HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName);
// The enumeration callback returns FALSE to stop early. lParam is passed through unchanged for the
// caller's state.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
WINBASEAPI BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
WINBASEAPI BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lParam);

// Returns whether the window was visible before, not whether the call worked.
WINBASEAPI BOOL WINAPI ShowWindow(HWND hwnd, int cmd);
WINBASEAPI BOOL WINAPI IsIconic(HWND hwnd);
// insertAfter is a sibling window or one of the HWND_ pseudo-handles. Arguments named by
// SWP_NOMOVE, NOSIZE or NOZORDER are ignored.
WINBASEAPI BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
WINBASEAPI BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
WINBASEAPI BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect);
WINBASEAPI BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect);
WINBASEAPI BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point);
WINBASEAPI BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point);
// Converts count points in place between two windows' client coordinates, with null meaning
// screen. The low word of the result is the x offset added and the high word the y offset.
WINBASEAPI int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// Grows a desired client rectangle, in place, into the window rectangle that style, menu and
// extended style need. For example, feed it (0,0,640,480) and pass width right-left and height
// bottom-top to CreateWindowEx.
WINBASEAPI BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
WINBASEAPI BOOL WINAPI BringWindowToTop(HWND hwnd);

// length must be set to sizeof(WINDOWPLACEMENT) before either call. rcNormalPosition is the
// restored rectangle even while the window is minimized or maximized.
typedef struct tagWINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
} WINDOWPLACEMENT, *PWINDOWPLACEMENT, *LPWINDOWPLACEMENT;
WINBASEAPI BOOL WINAPI GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
WINBASEAPI BOOL WINAPI SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);

// count includes the terminating null. The return is characters copied without it, so a buffer of
// 6 holds at most 5 characters.
WINBASEAPI int WINAPI GetWindowTextW(HWND hwnd, LPWSTR text, int count);
WINBASEAPI int WINAPI GetWindowTextA(HWND hwnd, LPSTR text, int count);
// The length may be larger than the text finally read, so it is a safe buffer size but not an
// exact count.
WINBASEAPI int WINAPI GetWindowTextLengthW(HWND hwnd);
WINBASEAPI int WINAPI GetWindowTextLengthA(HWND hwnd);
WINBASEAPI BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text);
WINBASEAPI BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text);

// These LONG forms hold only 32 bits; pointer fields such as GWLP_WNDPROC and GWLP_USERDATA need
// the LONG_PTR forms on a 64-bit build.
WINBASEAPI LONG WINAPI GetWindowLongW(HWND hwnd, int index);
WINBASEAPI LONG WINAPI GetWindowLongA(HWND hwnd, int index);
WINBASEAPI LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value);
WINBASEAPI LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value);
// A return of 0 is ambiguous when the stored value may be 0; clear the last error before the call
// and check it after.
WINBASEAPI LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index);
WINBASEAPI LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index);
WINBASEAPI LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
WINBASEAPI LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
// Props are looked up by name per window and stay until removed. They should be removed by
// WM_NCDESTROY at the latest.
WINBASEAPI BOOL WINAPI SetPropW(HWND hwnd, LPCWSTR name, HANDLE data);
WINBASEAPI HANDLE WINAPI GetPropW(HWND hwnd, LPCWSTR name);
WINBASEAPI HANDLE WINAPI RemovePropW(HWND hwnd, LPCWSTR name);

// Subclass procedures call the previous procedure through this rather than directly, since the
// value read from GWLP_WNDPROC may not be a plain function pointer.
WINBASEAPI LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WINBASEAPI LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Default handling for any message a window procedure does not take. Dialog procedures must not
// call it, because DefDlgProc already does that work.
WINBASEAPI LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WINBASEAPI LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- Keyboard and mouse state -------------------------------------------------------------------
// As of the last message the thread took from its queue.
WINBASEAPI SHORT WINAPI GetKeyState(int vk);
// Reads the key now, unlike GetKeyState. In both, a negative result (high bit set) means the key
// is down, and the low bit of GetKeyState is the toggle state for keys such as VK_CAPITAL.
WINBASEAPI SHORT WINAPI GetAsyncKeyState(int vk);
WINBASEAPI BOOL WINAPI GetCursorPos(LPPOINT point);
WINBASEAPI BOOL WINAPI SetCursorPos(int x, int y);

// ---- Clipboard ---------------------------------------------------------------------------------
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_OEMTEXT 7
#define CF_DIB 8
// Text in this format is a movable global memory block holding null-terminated UTF-16.
#define CF_UNICODETEXT 13
#define CF_LOCALE 16
// Only one window may hold the clipboard open at a time. Each successful open must be matched with
// CloseClipboard, and EmptyClipboard is needed before SetClipboardData makes owner the owner.
WINBASEAPI BOOL WINAPI OpenClipboard(HWND owner);
WINBASEAPI BOOL WINAPI CloseClipboard(void);
WINBASEAPI BOOL WINAPI EmptyClipboard(void);
// After success the data handle belongs to the clipboard, so the caller must not free or change
// it.
WINBASEAPI HANDLE WINAPI SetClipboardData(UINT format, HANDLE data);
WINBASEAPI HANDLE WINAPI GetClipboardData(UINT format);
WINBASEAPI BOOL WINAPI IsClipboardFormatAvailable(UINT format);
WINBASEAPI int WINAPI CountClipboardFormats(void);
WINBASEAPI UINT WINAPI EnumClipboardFormats(UINT format);
WINBASEAPI HWND WINAPI GetClipboardOwner(void);
WINBASEAPI HWND WINAPI GetOpenClipboardWindow(void);

// ---- Menus and accelerators --------------------------------------------------------------------
#define MF_INSERT 0x00000000L
// Several MF_ values share bits, such as CHANGE and HILITE (0x80), APPEND and OWNERDRAW (0x100),
// and REMOVE and DEFAULT (0x1000). The call they are passed to decides which meaning applies. The
// zero-valued names mean the absence of their opposites.
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MFT_STRING MF_STRING
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RADIOCHECK 0x00000200L
// MFS_GRAYED is 3, MF_GRAYED | MF_DISABLED.
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_ENABLED MF_ENABLED
#define MFS_DEFAULT MF_DEFAULT
// Horizontal and vertical alignment are separate fields, and the zero-valued names mean the
// default in each. TPM_RETURNCMD makes the call return the chosen id instead of posting it.
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L
// Compared with WM_SYSCOMMAND's wParam after masking off its low four bits.
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_RESTORE 0xF120
WINBASEAPI HMENU WINAPI CreateMenu(void);
WINBASEAPI HMENU WINAPI CreatePopupMenu(void);
WINBASEAPI BOOL WINAPI DestroyMenu(HMENU menu);
WINBASEAPI BOOL WINAPI IsMenu(HMENU menu);
// With MF_POPUP, idOrPopup is a submenu handle cast to UINT_PTR; otherwise it is the command id
// later seen in WM_COMMAND.
WINBASEAPI BOOL WINAPI AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
WINBASEAPI BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
WINBASEAPI BOOL WINAPI InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
WINBASEAPI BOOL WINAPI InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
WINBASEAPI BOOL WINAPI ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
WINBASEAPI BOOL WINAPI ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
WINBASEAPI BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags);
WINBASEAPI BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags);
// Returns the item's previous check state, or -1 as a DWORD when the item does not exist.
WINBASEAPI DWORD WINAPI CheckMenuItem(HMENU menu, UINT item, UINT check);
WINBASEAPI BOOL WINAPI CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
WINBASEAPI BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT enable);
WINBASEAPI UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags);
WINBASEAPI int WINAPI GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int count, UINT flags);
WINBASEAPI int WINAPI GetMenuStringA(HMENU menu, UINT item, LPSTR text, int count, UINT flags);
WINBASEAPI int WINAPI GetMenuItemCount(HMENU menu);
WINBASEAPI UINT WINAPI GetMenuItemID(HMENU menu, int position);
WINBASEAPI HMENU WINAPI GetSubMenu(HMENU menu, int position);
WINBASEAPI BOOL WINAPI SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
WINBASEAPI UINT WINAPI GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);
WINBASEAPI HMENU WINAPI GetMenu(HWND hwnd);
WINBASEAPI BOOL WINAPI SetMenu(HWND hwnd, HMENU menu);
WINBASEAPI BOOL WINAPI DrawMenuBar(HWND hwnd);
// Passing TRUE for revert resets the window menu to the default and returns null; FALSE returns a
// copy the program may change.
WINBASEAPI HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL revert);
// The choice is the test robot's (or nothing): the command, with TPM_RETURNCMD, or TRUE
// with a WM_COMMAND posted to the owner.
WINBASEAPI BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10
// fVirt holds F flags. With FVIRTKEY, key is a VK_ code and FSHIFT, FCONTROL and FALT apply;
// without it, key is a character code.
typedef struct tagACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
} ACCEL, *LPACCEL;
// entries are copied into the new table, so the array may be freed after the call.
WINBASEAPI HACCEL WINAPI CreateAcceleratorTableW(LPACCEL entries, int count);
WINBASEAPI HACCEL WINAPI CreateAcceleratorTableA(LPACCEL entries, int count);
WINBASEAPI BOOL WINAPI DestroyAcceleratorTable(HACCEL table);
WINBASEAPI int WINAPI CopyAcceleratorTableW(HACCEL table, LPACCEL entries, int count);
// Nonzero means the message became a WM_COMMAND and was sent. The loop must then skip
// TranslateMessage and DispatchMessage for it.
WINBASEAPI int WINAPI TranslateAcceleratorW(HWND hwnd, HACCEL table, LPMSG msg);
WINBASEAPI int WINAPI TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg);

// ---- Focus, activation, capture ----------------------------------------------------------------
WINBASEAPI HWND WINAPI SetFocus(HWND hwnd);
// Only reports focus within the calling thread's input state; it returns null when focus is in
// another thread's window.
WINBASEAPI HWND WINAPI GetFocus(void);
WINBASEAPI HWND WINAPI GetActiveWindow(void);
WINBASEAPI HWND WINAPI SetActiveWindow(HWND hwnd);
WINBASEAPI HWND WINAPI GetForegroundWindow(void);
WINBASEAPI BOOL WINAPI SetForegroundWindow(HWND hwnd);
// Mouse messages go to this window until ReleaseCapture, even when the cursor is outside it.
// Losing capture sends WM_CAPTURECHANGED.
WINBASEAPI HWND WINAPI SetCapture(HWND hwnd);
WINBASEAPI HWND WINAPI GetCapture(void);
WINBASEAPI BOOL WINAPI ReleaseCapture(void);

// ---- Painting ----------------------------------------------------------------------------------
WINBASEAPI BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// A null rectangle means the whole client area in both InvalidateRect and ValidateRect.
WINBASEAPI BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect);
WINBASEAPI BOOL WINAPI InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
WINBASEAPI BOOL WINAPI ValidateRgn(HWND hwnd, HRGN region);
WINBASEAPI BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
// Sends WM_PAINT directly, skipping the queue, only when the update region is not empty.
WINBASEAPI BOOL WINAPI UpdateWindow(HWND hwnd);
WINBASEAPI BOOL WINAPI RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
// Validates the update region and hides the caret. The returned DC is clipped to the region, and
// EndPaint must follow with the same PAINTSTRUCT.
WINBASEAPI HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
WINBASEAPI BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// Each DC from GetDC or GetWindowDC must be returned with ReleaseDC on the same window.
// GetWindowDC covers the frame as well as the client area.
WINBASEAPI HDC WINAPI GetDC(HWND hwnd);
WINBASEAPI HDC WINAPI GetWindowDC(HWND hwnd);
WINBASEAPI int WINAPI ReleaseDC(HWND hwnd, HDC hdc);
WINBASEAPI DWORD WINAPI GetSysColor(int index);
// The brush is owned by the system and must not be deleted.
WINBASEAPI HBRUSH WINAPI GetSysColorBrush(int index);

// ---- Messages ----------------------------------------------------------------------------------
WINBASEAPI LRESULT WINAPI SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WINBASEAPI LRESULT WINAPI SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Returns zero when the timeout passed or the send failed. The message's own result is written
// through result.
WINBASEAPI LRESULT WINAPI SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags,
                                              UINT timeoutMs, PDWORD_PTR result);
WINBASEAPI LRESULT WINAPI SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags,
                                              UINT timeoutMs, PDWORD_PTR result);
// Queues the message and returns at once, so pointers in wParam or lParam must stay valid until
// the receiver runs.
WINBASEAPI BOOL WINAPI PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WINBASEAPI BOOL WINAPI PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WINBASEAPI BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
WINBASEAPI BOOL WINAPI PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
// Posts WM_QUIT to the calling thread's queue. It is delivered only after other queued messages.
WINBASEAPI void WINAPI PostQuitMessage(int exitCode);
// Returns 0 for WM_QUIT and -1 on error, although the type is BOOL. A loop written as while
// (GetMessageW(...) > 0) stops on both, while a plain truth test spins on -1.
WINBASEAPI BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
WINBASEAPI BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Returns at once with FALSE when nothing matches, so idle loops call WaitMessage instead of
// polling.
WINBASEAPI BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
WINBASEAPI BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
// Posts WM_CHAR and related messages built from key messages, in addition to the original message,
// which the caller still dispatches.
WINBASEAPI BOOL WINAPI TranslateMessage(const MSG* msg);
WINBASEAPI LRESULT WINAPI DispatchMessageW(const MSG* msg);
WINBASEAPI LRESULT WINAPI DispatchMessageA(const MSG* msg);
WINBASEAPI BOOL WINAPI WaitMessage(void);
WINBASEAPI BOOL WINAPI InSendMessage(void);
// The same name returns the same id to every caller in the session, in the range 0xC000 to 0xFFFF.
WINBASEAPI UINT WINAPI RegisterWindowMessageW(LPCWSTR name);
WINBASEAPI UINT WINAPI RegisterWindowMessageA(LPCSTR name);
WINBASEAPI DWORD WINAPI GetMessageTime(void);
// With a window, id is the caller's and is returned. Setting the same id again replaces that
// timer. With a null window the id argument is ignored and a new one is returned.
WINBASEAPI UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
WINBASEAPI BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id);
WINBASEAPI BOOL WINAPI MessageBeep(UINT type);

// ---- Dialogs -----------------------------------------------------------------------------------
WINBASEAPI INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param);
WINBASEAPI INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
// tmpl points at the DLGTEMPLATE header of a complete in-memory template, including the
// variable-length arrays that follow.
WINBASEAPI INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc,
                                                  LPARAM param);
WINBASEAPI INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc,
                                                  LPARAM param);
// Modeless: returns the dialog window at once. It must be ended with DestroyWindow, not EndDialog,
// and its messages need IsDialogMessage in the caller's loop.
WINBASEAPI HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param);
WINBASEAPI HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
WINBASEAPI HWND WINAPI CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc,
                                                  LPARAM param);
WINBASEAPI HWND WINAPI CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc,
                                                  LPARAM param);
#define DialogBoxW(i, n, o, p) DialogBoxParamW(i, n, o, p, 0)
#define DialogBoxA(i, n, o, p) DialogBoxParamA(i, n, o, p, 0)
#define CreateDialogW(i, n, o, p) CreateDialogParamW(i, n, o, p, 0)
#define CreateDialogA(i, n, o, p) CreateDialogParamA(i, n, o, p, 0)
// For modal dialogs only. It sets the value DialogBoxParam will return; the dialog closes after
// the current message is handled.
WINBASEAPI BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
WINBASEAPI LRESULT WINAPI DefDlgProcW(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
WINBASEAPI LRESULT WINAPI DefDlgProcA(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Returns TRUE when it handled the message for keyboard navigation. The loop must then not
// translate or dispatch it.
WINBASEAPI BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG msg);
WINBASEAPI BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg);
WINBASEAPI HWND WINAPI GetDlgItem(HWND dialog, int id);
WINBASEAPI int WINAPI GetDlgCtrlID(HWND hwnd);
WINBASEAPI UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int count);
WINBASEAPI UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR text, int count);
WINBASEAPI BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
WINBASEAPI BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
// translated receives FALSE when the text is not a number or is out of range. A 0 result alone
// cannot tell failure from a typed zero.
WINBASEAPI UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
WINBASEAPI BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
WINBASEAPI BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check);
WINBASEAPI UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
WINBASEAPI BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check);
WINBASEAPI LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
WINBASEAPI LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
// Converts a rectangle from dialog units to pixels, in place, using the dialog's font.
WINBASEAPI BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect);
WINBASEAPI LONG WINAPI GetDialogBaseUnits(void);
WINBASEAPI HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
WINBASEAPI HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// ---- Rectangles --------------------------------------------------------------------------------
WINBASEAPI BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
WINBASEAPI BOOL WINAPI SetRectEmpty(LPRECT rect);
WINBASEAPI BOOL WINAPI CopyRect(LPRECT dst, const RECT* src);
WINBASEAPI BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy);
WINBASEAPI BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy);
// A rectangle is empty when right <= left or bottom <= top, so reversed rectangles count as empty.
WINBASEAPI BOOL WINAPI IsRectEmpty(const RECT* rect);
// Edges are half open: a point on left or top is inside, while a point on right or bottom is not.
WINBASEAPI BOOL WINAPI PtInRect(const RECT* rect, POINT pt);
WINBASEAPI BOOL WINAPI EqualRect(const RECT* a, const RECT* b);
// On no overlap the destination is set empty and the result is FALSE.
WINBASEAPI BOOL WINAPI IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
WINBASEAPI BOOL WINAPI UnionRect(LPRECT dst, const RECT* a, const RECT* b);

// ---- Drawing -----------------------------------------------------------------------------------
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
// EDGE_ values combine one outer and one inner BDR_ style. EDGE_ETCHED is 0x0A, sunken outer with
// raised inner.
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
// BF_RECT is 0x0F, all four sides.
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
// Shrinks the passed rectangle, in place, by the width drawn, leaving the inside for the caller.
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000
// DT_TOP and DT_LEFT are 0, the defaults when no other alignment bit is set.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// VCENTER and BOTTOM take effect only together with DT_SINGLELINE.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// Measures and writes the needed rectangle back without drawing. For wrapped text, set the width
// beforehand and read the height after.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000
// cbSize must be sizeof(DRAWTEXTPARAMS). uiLengthDrawn comes back with the number of characters
// handled.
typedef struct tagDRAWTEXTPARAMS {
  UINT cbSize;
  int iTabLength;
  int iLeftMargin;
  int iRightMargin;
  UINT uiLengthDrawn;
} DRAWTEXTPARAMS, *LPDRAWTEXTPARAMS;
WINBASEAPI int WINAPI DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format);
WINBASEAPI int WINAPI DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format);
// text is writable because DT_MODIFYSTRING together with an ellipsis flag writes the shortened
// string back into it.
WINBASEAPI int WINAPI DrawTextExW(HDC hdc, LPWSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params);
WINBASEAPI int WINAPI DrawTextExA(HDC hdc, LPSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params);
WINBASEAPI BOOL WINAPI DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags);
WINBASEAPI BOOL WINAPI DrawFocusRect(HDC hdc, const RECT* rect);

// ---- Scroll bars -------------------------------------------------------------------------------
WINBASEAPI int WINAPI SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);
// Only fields selected in info->fMask are filled, and cbSize must be set first.
WINBASEAPI BOOL WINAPI GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
// Returns the previous position. The new one is clamped to the bar's range.
WINBASEAPI int WINAPI SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
WINBASEAPI int WINAPI GetScrollPos(HWND hwnd, int bar);
WINBASEAPI BOOL WINAPI SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
WINBASEAPI BOOL WINAPI EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

// ---- Message boxes -----------------------------------------------------------------------------
WINBASEAPI int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// Blocks with its own message loop until closed. The return is the ID of the pressed button, or 0
// on failure.
WINBASEAPI int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// ---- Common controls: progress bar and up-down -------------------------------------------------
#define PROGRESS_CLASSW u"msctls_progress32"
// Common-control classes, available after InitCommonControlsEx with the matching ICC_ bits.
#define UPDOWN_CLASSW u"msctls_updown32"

#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04
// Packs a 16-bit low in LOWORD(lParam) and high in HIWORD(lParam). Ranges beyond 65535 need
// PBM_SETRANGE32.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
// Takes full int low in wParam and high in lParam.
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
// Filled by PBM_GETRANGE when its lParam points to one.
typedef struct {
  int iLow;
  int iHigh;
} PBRANGE, *PPBRANGE;

#define UDS_WRAP 0x0001
// The up-down writes its position as text into the buddy window on each change.
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080
// UDM_SETRANGE and UDM_GETRANGE pack both limits in 16 bits; the 32 variants take full ints.
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)
// The 16-bit limits: 32767 and -32767.
#define UD_MAXVAL 0x7fff
#define UD_MINVAL (-UD_MAXVAL)
// Built by unsigned wraparound: 0 - 721 is 0xFFFFFD2F, and UDN_DELTAPOS is 0xFFFFFD2E. It matches
// NMHDR's UINT code by equality.
#define UDN_FIRST (0U - 721U)
#define UDN_DELTAPOS (UDN_FIRST - 1)
// hdr is first, so a WM_NOTIFY lParam whose code is UDN_DELTAPOS can be cast to LPNMUPDOWN.
typedef struct _NM_UPDOWN {
  NMHDR hdr;
  int iPos;
  // The requested change; the handler may rewrite it, or return nonzero to block the change.
  int iDelta;
} NMUPDOWN, *LPNMUPDOWN;

// ---- Common controls: list view (report view) -------------------------------------------------
#define WC_LISTVIEWA "SysListView32"
// The narrow and UTF-16 names name the same class.
#define WC_LISTVIEWW u"SysListView32"
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
// View types are numbers inside the low two bits, so LVS_LIST, which is 3, must be tested as
// (style & LVS_TYPEMASK) == LVS_LIST.
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_NOCOLUMNHEADER 0x4000
// Extended list-view styles are not window styles; they are set with LVM_SETEXTENDEDLISTVIEWSTYLE.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVM_FIRST 0x1000
// LVM_FIRST + n. For example LVM_GETITEMCOUNT is 0x1004.
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
// The A and W forms are different messages: LVM_INSERTITEMW is 0x104D and LVM_INSERTITEMA 0x1007.
// The text pointer in the structure must match the form sent.
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVIF_TEXT 0x0001
#define LVIF_PARAM 0x0004
// mask with LVCF_ bits says which fields are read or filled. cchTextMax matters only when text is
// being read back.
typedef struct tagLVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
} LVCOLUMNA, *LPLVCOLUMNA;
typedef struct tagLVCOLUMNW {
  UINT mask;
  int fmt;
  int cx;
  LPWSTR pszText;
  int cchTextMax;
  int iSubItem;
} LVCOLUMNW, *LPLVCOLUMNW;
typedef struct tagLVITEMA {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
} LVITEMA, *LPLVITEMA;
// iSubItem 0 names the item itself and 1 and up its later columns. Insertion takes only 0, and
// sub-item text is set afterward with LVM_SETITEMTEXTW.
typedef struct tagLVITEMW {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
} LVITEMW, *LPLVITEMW;

// dwSize must be sizeof(INITCOMMONCONTROLSEX). dwICC ORs the ICC_ bits of the classes to register.
typedef struct tagINITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_STANDARD_CLASSES 0x00004000
WINBASEAPI void WINAPI InitCommonControls(void);
// Registers the classes named in init->dwICC. It must run before CreateWindowEx uses one of them.
WINBASEAPI BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
