// The application framework of the setup programs and the setup support libraries: the
// application and its threads, windows and dialogs with message maps and data exchange,
// the framework's message box, and the entry points of programs and libraries built on it.
//
// The library is static: every program and library links its own copy, and each copy keeps
// its own application object, window map and resource module, as each module of the
// original has its own framework state.
#pragma once

#include <win/windows.h>

#include <afxmsg.h>
#include <afxstr.h>

#include <memory>
#include <string>
#include <vector>

// ---- Framework ids and constants ---------------------------------------------------------------
#define AFX_IDS_APP_TITLE 0xE000
#define ID_HELP 0xE146  // 57670: the help command, bound by applications to CWinApp::OnHelp
#define HID_BASE_RESOURCE 0x00020000UL
// The framework's data-exchange messages; a module may carry its own text under these ids.
#define AFX_IDP_PARSE_INT 0xF110
#define AFX_IDP_PARSE_INT_RANGE 0xF112
#define AFX_IDP_PARSE_STRING_SIZE 0xF114

#ifndef HELP_CONTEXT
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_FINDER 0x000B
#endif
#ifndef THREAD_PRIORITY_NORMAL
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#endif

class CDataExchange;
class CWinApp;
class CWinThread;
class CWnd;

// ---- Objects and command targets ---------------------------------------------------------------

// The root of framework objects: a virtual destructor, so records handed between threads
// can be deleted through it.
class CObject {
 public:
  virtual ~CObject() = default;

 protected:
  CObject() = default;
};

class CCmdTarget : public CObject {
 public:
  // Runs the handler that the message maps bind to a command or notification (code 0 for a
  // command); false when none does.
  virtual BOOL OnCmdMsg(UINT nID, int nCode);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  // The first entry, from this class's map through its bases', that takes the message
  // (for WM_COMMAND: the code and the id).
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;
};

// ---- GDI objects and device contexts -----------------------------------------------------------

// Owns its GDI object: deleted with the wrapper unless detached first.
class CGdiObject : public CObject {
 public:
  CGdiObject() = default;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  ~CGdiObject() override;

  HGDIOBJ m_hObject = nullptr;
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  BOOL Attach(HGDIOBJ hObject);
  HGDIOBJ Detach();
  BOOL DeleteObject();
};

class CFont : public CGdiObject {
 public:
  BOOL CreateFontIndirect(const LOGFONTA* lpLogFont);
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
  int GetLogFont(LOGFONTA* pLogFont) const;
};

class CBitmap : public CGdiObject {
 public:
  BOOL LoadBitmap(UINT nIDResource);
  BOOL LoadBitmap(LPCSTR lpszResourceName);
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
  int GetBitmap(BITMAP* pBitMap) const;
};

// A device context; a CDC made by CreateCompatibleDC deletes it, one attached does not.
class CDC : public CObject {
 public:
  CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  ~CDC() override;

  HDC m_hDC = nullptr;
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }
  BOOL Attach(HDC hDC);
  HDC Detach();
  BOOL CreateCompatibleDC(CDC* pDC);

  // The font that was selected before: a wrapper that lives as long as this object.
  CFont* SelectObject(CFont* pFont);
  SIZE GetTextExtent(LPCSTR lpszString, int nCount) const;
  BOOL GetTextMetrics(LPTEXTMETRICA lpMetrics) const;
  int GetClipBox(LPRECT lpRect) const;
  COLORREF SetBkColor(COLORREF crColor);
  COLORREF SetTextColor(COLORREF crColor);
  // The rectangle in the colour; the background colour is left at it, as the framework does.
  void FillSolidRect(LPCRECT lpRect, COLORREF clr);

 private:
  bool owned_ = false;
  std::vector<std::unique_ptr<CFont>> previous_;
};

class CWnd;
// The client area's device context of a window, released with the object.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;

 private:
  HWND hwnd_ = nullptr;
};

// ---- Windows -----------------------------------------------------------------------------------

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  // A window still attached to the object is destroyed with it.
  ~CWnd() override;

  HWND m_hWnd = nullptr;
  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  // The object attached to the window, or a temporary one that lives until the thread is
  // next idle (or ends). Null for no window.
  static CWnd* FromHandle(HWND hwnd);
  static CWnd* FromHandlePermanent(HWND hwnd);
  BOOL Attach(HWND hwnd);
  HWND Detach();
  // Attaches and routes the window's messages through this object's message map.
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();

  virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                        int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                      UINT nID, LPVOID lpParam = nullptr);
  virtual BOOL DestroyWindow();

  void SetWindowText(LPCSTR lpszString);
  int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const;
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;

  CWnd* GetDlgItem(int nID) const;
  int GetDlgCtrlID() const;
  CWnd* GetParent() const;
  void SetDlgItemText(int nID, LPCSTR lpszString);
  int GetDlgItemText(int nID, CString& rString) const;
  int GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const;
  void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
  UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
  void CheckDlgButton(int nIDButton, UINT nCheck);
  UINT IsDlgButtonChecked(int nIDButton) const;
  void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  BOOL IsIconic() const;
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  void GetWindowRect(LPRECT lpRect) const;
  void GetClientRect(LPRECT lpRect) const;
  // Centres on the alternate window, else the owner, else the screen.
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  BOOL SetForegroundWindow();
  CWnd* SetFocus();
  static CWnd* GetFocus();

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
  BOOL KillTimer(UINT_PTR nIDEvent);
  // A null caption is the application's name.
  int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = MB_OK);
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  void Invalidate(BOOL bErase = TRUE);
  void InvalidateRect(const RECT* lpRect, BOOL bErase = TRUE);
  void UpdateWindow();

  // Moves data between the controls and the members through DoDataExchange: TRUE reads
  // and validates the controls, FALSE fills them. FALSE when a check failed (after its
  // message, with the focus on the control at fault).
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  // Called by the message loop before a message is dispatched; TRUE when handled.
  virtual BOOL PreTranslateMessage(MSG* pMsg);

 protected:
  virtual void DoDataExchange(CDataExchange* pDX);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // The processing the window had before the framework took it over.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // After the window's last message; the object is detached by then and may delete itself.
  virtual void PostNcDestroy();
  // Default processing of the message being handled.
  LRESULT Default();

  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg HCURSOR OnQueryDragIcon();

  WNDPROC m_pfnSuper = nullptr;

  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
  friend LRESULT AfxCallWndProc(CWnd*, HWND, UINT, WPARAM, LPARAM);
  friend class CDataExchange;

  DECLARE_MESSAGE_MAP()

 private:
  // Attaches and, unless its procedure is already AfxWndProc, subclasses the window.
  void TakeOver(HWND hwnd);
};

// The window procedure of the framework's windows, and the dialog procedure of its dialogs.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// A window class of this module whose windows run through AfxWndProc; the name stays valid
// for the module's life. Same arguments, same class.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                           HICON hIcon = nullptr);

// ---- Dialogs -----------------------------------------------------------------------------------

class CDialog : public CWnd {
 public:
  CDialog() = default;
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

  // Runs the dialog modally from the resource module's template with this object attached;
  // the result EndDialog gave, or -1 when the dialog could not be made.
  virtual INT_PTR DoModal();
  // A modeless dialog; it ends with DestroyWindow. The window's own Create stays callable.
  using CWnd::Create;
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  void EndDialog(int nResult);

  // Fills the controls (UpdateData(FALSE)); TRUE lets the dialog manager focus the first
  // control.
  virtual BOOL OnInitDialog();
  // Reads and checks the controls and ends the dialog with IDOK; stays when a check fails.
  virtual void OnOK();
  virtual void OnCancel();

  // Focuses the control, an edit control with its text selected.
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void SetDefID(UINT nID);
  DWORD GetDefID() const;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  // After the dialog's own map, a command (ids 0x8000 to 0xEFFF) goes on to the owner's
  // object and then to the thread's (the application's) map.
  BOOL OnCmdMsg(UINT nID, int nCode) override;

  // The help context of the dialog: its template id.
  UINT m_nIDHelp = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  LPCSTR m_lpszTemplateName = nullptr;
  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;

  DECLARE_MESSAGE_MAP()

 private:
  HWND OwnerWindow() const;
  std::string templateName_;
  bool modal_ = false;
};

// ---- Data exchange -----------------------------------------------------------------------------

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;

  // The control for the next exchange; a missing control fails the exchange.
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  // Ends the exchange as failed; when reading, the last control gets the focus (an edit
  // control with its text selected). The caller has shown its message.
  [[noreturn]] void Fail();
};

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// nIDC is the first radio button of a group; the value is the index of the checked one
// among the group's radio buttons, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
// Attaches the control to rControl (subclassed) the first time.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// Filling: limits the last control's text; reading: fails a longer value.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);

// ---- Threads and the application ---------------------------------------------------------------

typedef UINT (*AFX_THREADPROC)(LPVOID pParam);

class CWinThread : public CCmdTarget {
 public:
  CWinThread();
  CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;
  ~CWinThread() override;

  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  // Deletes the object when its thread ends.
  BOOL m_bAutoDelete = TRUE;
  CWnd* m_pMainWnd = nullptr;
  operator HANDLE() const { return m_hThread; }

  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
  DWORD ResumeThread();
  // Kept for the caller; the machine has one priority for every thread.
  BOOL SetThreadPriority(int nPriority);
  int GetThreadPriority() const { return priority_; }
  virtual CWnd* GetMainWnd();

  virtual BOOL InitInstance();
  // The message loop: idle work when the queue is empty, then one message at a time until
  // WM_QUIT; returns ExitInstance's code.
  virtual int Run();
  virtual int ExitInstance();
  virtual BOOL OnIdle(LONG lCount);
  // Offers the message to the windows from its target up to the top-level window.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Takes and dispatches one message; FALSE for WM_QUIT.
  virtual BOOL PumpMessage();

 protected:
  MSG m_msgCur{};
  AFX_THREADPROC m_pfnThreadProc = nullptr;
  LPVOID m_pThreadParams = nullptr;

  DECLARE_MESSAGE_MAP()

 private:
  static DWORD WINAPI Start(LPVOID self);
  int priority_ = THREAD_PRIORITY_NORMAL;
};

// Starts a worker thread running pfnThreadProc(pParam); its UINT result is the thread's exit
// code. Null when the thread cannot be made.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
CWinThread* AfxGetThread();

class CWinApp : public CWinThread {
 public:
  // One application object per module, made as a global. Without a name, the name is the
  // module's AFX_IDS_APP_TITLE string, else its file name without the extension.
  explicit CWinApp(LPCSTR lpszAppName = nullptr);
  ~CWinApp() override;

  HINSTANCE m_hInstance = nullptr;
  LPSTR m_lpCmdLine = nullptr;  // the command line after the program's name
  int m_nCmdShow = SW_SHOWNORMAL;
  LPCSTR m_pszAppName = nullptr;
  LPCSTR m_pszExeName = nullptr;
  LPCSTR m_pszHelpFilePath = nullptr;  // the module's path with .HLP
  LPCSTR m_pszProfileName = nullptr;   // the module's name with .INI, in the Windows folder

  virtual BOOL InitApplication();
  BOOL InitInstance() override;
  int ExitInstance() override;

  HICON LoadIcon(UINT nIDResource) const;
  HICON LoadIcon(LPCSTR lpszResourceName) const;
  // Recorded: the machine has no help viewer.
  virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
  // The help command: the help context of the active framework dialog, else the contents.
  afx_msg void OnHelp();
  virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);

  UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
  BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
  CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
  BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);

  // The 3-D controls library's switch: recorded, no effect on the controls.
  BOOL Enable3dControls();
  BOOL Enable3dControlsStatic();

  // Sets the module, the command line and the names (AfxWinInit and the library entry).
  void SetModule(HINSTANCE hInstance);

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  std::string givenName_, appName_, exeName_, helpPath_, profileName_;
  std::string cmdLine_;
  friend BOOL AfxWinInit(HINSTANCE, HINSTANCE, LPSTR, int);
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
LPCSTR AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);

// The framework's message box: the application's name as the caption; MB_OK and
// MB_OKCANCEL boxes get the exclamation icon and the Yes/No kinds the question icon when
// no icon is asked for.
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));
// A resource string with %1 (and %2) replaced.
void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2);
// Control containment is not modelled; the call is recorded.
void AfxEnableControlContainer();

// Program start: the application's InitInstance, then Run when it succeeds, then the exit
// code (ExitInstance's). A program built on the framework has no main of its own but
// writes AFX_PROGRAM_MAIN() once.
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// The process's command line after the program's name, as WinMain receives it.
LPSTR AfxCommandTail();
#define AFX_PROGRAM_MAIN() \
  int main() { return AfxWinMain(::GetModuleHandleA(nullptr), nullptr, AfxCommandTail(), SW_SHOWDEFAULT); }

// The entry point of a regular library built on the framework: RV_DLL_ENTRY(AfxDllMain).
// Attach gives the application object its module and runs its InitInstance (FALSE fails
// the load); detach runs ExitInstance. The object itself is made and destroyed with the
// library's globals.
BOOL WINAPI AfxDllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID lpReserved);

// ---- Controls ----------------------------------------------------------------------------------

class CStatic : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xffff);
};

class CButton : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCheck() const;
  void SetCheck(int nCheck);
};
