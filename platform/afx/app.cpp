#include "afx_state.h"

#include <winplat/machine/handles.h>
#include <winplat/modules/resources.h>
#include <winplat/text/text.h>

#include <cstdio>

using afx::detail::State;

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR lpszAppName) {
  if (lpszAppName) givenName_ = lpszAppName;
  m_nThreadID = GetCurrentThreadId();
  auto& s = State();
  std::lock_guard guard(s.lock);
  if (!s.app) s.app = this;
}

CWinApp::~CWinApp() {
  auto& s = State();
  std::lock_guard guard(s.lock);
  if (s.app == this) s.app = nullptr;
}

void CWinApp::SetModule(HINSTANCE hInstance) {
  m_hInstance = hInstance;
  auto& s = State();
  {
    std::lock_guard guard(s.lock);
    s.instance = hInstance;
    if (!s.resourcesSet) s.resources = hInstance;
  }
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(hInstance, path, MAX_PATH);
  std::string full(path, n < MAX_PATH ? n : 0);
  size_t slash = full.find_last_of("\\/");
  std::string file = slash == std::string::npos ? full : full.substr(slash + 1);
  size_t dot = file.rfind('.');
  exeName_ = dot == std::string::npos ? file : file.substr(0, dot);
  size_t fullDot = full.rfind('.');
  helpPath_ = (fullDot != std::string::npos && fullDot + 1 > slash + 1 ? full.substr(0, fullDot) : full) + ".HLP";
  profileName_ = exeName_ + ".INI";
  appName_ = givenName_;
  if (appName_.empty()) {
    CString title;
    appName_ = title.LoadString(hInstance, AFX_IDS_APP_TITLE) ? std::string(title) : exeName_;
  }
  m_pszAppName = appName_.c_str();
  m_pszExeName = exeName_.c_str();
  m_pszHelpFilePath = helpPath_.c_str();
  m_pszProfileName = profileName_.c_str();
}

BOOL CWinApp::InitApplication() { return TRUE; }
BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return CWinThread::ExitInstance(); }

HICON CWinApp::LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCEA(nIDResource)); }

namespace {
// The machine draws no icons yet; the framework hands out a handle that stands for the
// icon group it found, so windows and controls can keep it.
struct IconObject : winplat::HandleObject {
  winplat::HandleKind Kind() const override { return winplat::HandleKind::Other; }
};
}  // namespace

HICON CWinApp::LoadIcon(LPCSTR lpszResourceName) const {
  HINSTANCE module = AfxGetResourceHandle();
  std::u16string wide;
  std::string key;
  LPCWSTR name;
  if (IS_INTRESOURCE(lpszResourceName)) {
    name = reinterpret_cast<LPCWSTR>(lpszResourceName);
    key = '#';
    key += std::to_string(reinterpret_cast<ULONG_PTR>(lpszResourceName));
  } else {
    if (!lpszResourceName) return nullptr;
    int n = MultiByteToWideChar(CP_ACP, 0, lpszResourceName, -1, nullptr, 0);
    wide.resize(static_cast<size_t>(n > 0 ? n : 1));
    MultiByteToWideChar(CP_ACP, 0, lpszResourceName, -1, reinterpret_cast<LPWSTR>(wide.data()), n);
    name = reinterpret_cast<LPCWSTR>(wide.c_str());
    key = lpszResourceName;
    CharUpperBuffA(key.data(), static_cast<DWORD>(key.size()));
  }
  auto& s = State();
  std::lock_guard guard(s.lock);
  auto it = s.icons.find({module, key});
  if (it != s.icons.end()) return it->second;
  if (!winplat::FindIconGroup(module, name)) return nullptr;
  HICON icon = winplat::AddHandle<HICON>(std::make_shared<IconObject>());
  s.icons[{module, key}] = icon;
  return icon;
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
  auto& s = State();
  std::lock_guard guard(s.lock);
  s.help.push_back({m_pszHelpFilePath ? m_pszHelpFilePath : "", nCmd, dwData});
}

void CWinApp::OnHelp() {
  auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
  if (dialog && dialog->m_nIDHelp)
    WinHelp(HID_BASE_RESOURCE + dialog->m_nIDHelp, HELP_CONTEXT);
  else
    WinHelp(0, HELP_FINDER);
}

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
  return GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", nValue);
  return WritePrivateProfileStringA(lpszSection, lpszEntry, text, m_pszProfileName);
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault) {
  CString value;
  GetPrivateProfileStringA(lpszSection, lpszEntry, lpszDefault ? lpszDefault : "", value.GetBuffer(4096), 4096,
                           m_pszProfileName);
  value.ReleaseBuffer();
  return value;
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue) {
  return WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

BOOL CWinApp::Enable3dControls() {
  auto& s = State();
  std::lock_guard guard(s.lock);
  ++s.ctl3d;
  return TRUE;
}

BOOL CWinApp::Enable3dControlsStatic() { return Enable3dControls(); }

void AfxEnableControlContainer() {
  auto& s = State();
  std::lock_guard guard(s.lock);
  ++s.container;
}

CWinApp* AfxGetApp() {
  auto& s = State();
  std::lock_guard guard(s.lock);
  return s.app;
}

CWnd* AfxGetMainWnd() {
  CWinThread* thread = AfxGetThread();
  return thread ? thread->GetMainWnd() : nullptr;
}

LPCSTR AfxGetAppName() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_pszAppName : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
  auto& s = State();
  std::lock_guard guard(s.lock);
  return s.instance;
}

HINSTANCE AfxGetResourceHandle() {
  auto& s = State();
  std::lock_guard guard(s.lock);
  return s.resourcesSet ? s.resources : s.instance;
}

void AfxSetResourceHandle(HINSTANCE hInstResource) {
  auto& s = State();
  std::lock_guard guard(s.lock);
  s.resources = hInstResource;
  s.resourcesSet = true;
}
