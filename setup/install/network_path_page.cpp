/*
 * Takes the path of a printer shared by another computer, checks its form, probes it through the
 * spooler and moves the wizard on to the progress page or back to the connection page.
 * ProbeNetworkPrinter opens the printer and, when access is denied, connects to the share with a
 * credentials prompt before comparing the printer's driver with the model's. OnNext stores the
 * path as the wizard's port name and lets the probe's code choose between a warning, a quiet
 * return, a failure message and moving on. Browse fills the edit from the shell's printer picker,
 * rooted at Network.
 */
#include "network_path_page.h"

#include "connection_page.h"
#include "install_paths.h"
#include "install_state.h"
#include "progress_page.h"
#include "resource_ids.h"

#include <vector>

namespace install {

// Access denied is the only open failure that is retried: the share is connected, with Windows
// allowed to prompt for credentials, and the open is tried once more. Any other failure except a
// bad name gives 0.
int ProbeNetworkPrinter(const std::string& path) {
  PRINTER_DEFAULTSA defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
  HANDLE h = nullptr;
  if (!OpenPrinterA(const_cast<char*>(path.c_str()), &h, &defaults)) {
    DWORD error = GetLastError();
    if (error == ERROR_INVALID_PRINTER_NAME) return ERROR_INVALID_PRINTER_NAME;
    if (error != ERROR_ACCESS_DENIED) return 0;
    NETRESOURCEA resource = {};
    resource.dwScope = RESOURCE_GLOBALNET;
    resource.dwType = RESOURCETYPE_PRINT;
    resource.dwDisplayType = RESOURCEDISPLAYTYPE_SHARE;
    resource.dwUsage = RESOURCEUSAGE_CONNECTABLE;
    resource.lpRemoteName = const_cast<char*>(path.c_str());
    DWORD connected = WNetAddConnection2A(&resource, nullptr, nullptr, CONNECT_INTERACTIVE);
    if (connected != NO_ERROR) return static_cast<int>(connected);
    if (!OpenPrinterA(const_cast<char*>(path.c_str()), &h, &defaults)) return 0;
  }
  DWORD needed = 0;
  // The first call only sizes the level-2 record; when needed stays 0, or the second read fails,
  // the result stays 0.
  GetPrinterA(h, 2, nullptr, 0, &needed);
  int result = 0;
  if (needed) {
    std::vector<BYTE> buffer(needed);
    if (GetPrinterA(h, 2, buffer.data(), needed, &needed)) {
      auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buffer.data());
      // A record with no driver name counts as another driver, so it gives 2.
      result = info->pDriverName && lstrcmpA(info->pDriverName, kModelName) == 0 ? 1 : 2;
    }
  }
  ClosePrinter(h);
  return result;
}

BEGIN_MESSAGE_MAP(CNetworkPathDlg, CInstallPage)
  ON_BN_CLICKED(IDC_PATH_NEXT, OnNext)
  ON_BN_CLICKED(IDC_PATH_BACK, OnBack)
  ON_BN_CLICKED(IDC_PATH_BROWSE, OnBrowse)
  ON_BN_CLICKED(IDC_PATH_CANCEL, OnCancelSetup)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CNetworkPathDlg::CNetworkPathDlg() : CInstallPage(IDD_NETWORK_PATH) {}

void CNetworkPathDlg::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, IDC_PATH_EDIT, m_path); }

// The path becomes the printer's port: it must name a server and a share, and fit the port
// name's room.
BOOL CNetworkPathDlg::IsValidNetworkPath(std::string* path) {
  // A failed DDX step ends the check before the path is read.
  if (!UpdateData(TRUE)) return FALSE;
  *path = static_cast<const char*>(m_path);
  // A well-formed path longer than kPortNameMax is still refused, because the port name has no
  // room for it.
  return ValidNetworkPath(*path) && path->size() <= kPortNameMax;
}

namespace {
int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM, LPARAM) {
  // Only the picker's first notice is handled, to set its caption; every message returns 0.
  if (message == BFFM_INITIALIZED) {
    char caption[256] = {};
    LoadStringA(AfxGetResourceHandle(), IDS_BROWSE_CAPTION, caption, sizeof caption);
    SetWindowTextA(dialog, caption);
  }
  return 0;
}
}  // namespace

BOOL CNetworkPathDlg::BrowseForPrinter() {
  LPMALLOC allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator)) || !allocator) return FALSE;
  LPITEMIDLIST network = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_NETWORK, &network)) || !network) {
    allocator->Release();
    return FALSE;
  }
  char display[MAX_PATH] = {};
  char title[256] = {};
  LoadStringA(AfxGetResourceHandle(), IDS_BROWSE_TITLE, title, sizeof title);
  BROWSEINFOA info = {};
  info.pidlRoot = network;
  info.pszDisplayName = display;
  info.lpszTitle = title;
  info.ulFlags = BIF_BROWSEFORPRINTER;
  info.lpfn = BrowseCallback;
  BOOL result = FALSE;
  // The picker runs only when COM was initialized anew here (S_OK); any other result skips it and
  // returns FALSE.
  if (CoInitialize(nullptr) == S_OK) {
    LPITEMIDLIST picked = SHBrowseForFolderA(&info);
    if (picked) {
      char path[MAX_PATH] = {};
      if (SHGetPathFromIDListA(picked, path)) {
        m_path = path;
        result = TRUE;
      }
      // Both item lists come from the shell and are freed through its allocator; the picked one is
      // freed whether or not it had a file-system path.
      allocator->Free(picked);
    }
    CoUninitialize();
  } else {
    CoUninitialize();
  }
  allocator->Free(network);
  allocator->Release();
  return result;
}

void CNetworkPathDlg::OnBrowse() {
  UpdateData(TRUE);
  // The edit is written back only after a successful pick.
  if (BrowseForPrinter()) UpdateData(FALSE);
}

void CNetworkPathDlg::OnNext() {
  std::string path;
  if (!IsValidNetworkPath(&path)) {
    ShowMessage(IDS_PATH_FAILED, IDS_PATH_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  int probe = ProbeNetworkPrinter(path);
  // The path is stored before the probe's code is weighed, so a path that is refused below still
  // stays in the wizard's state.
  Wizard().portName = path;
  // A printer with another driver needs the user's yes to go on; a no leaves the page open.
  if (probe == 2 && ShowMessage(IDS_OTHER_MODEL, IDS_OTHER_MODEL_CAPTION, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
  if (probe == ERROR_CANCELLED) return;  // the user cancelled the credentials prompt
  // Every remaining code, 0, ERROR_INVALID_PRINTER_NAME or a connection error, shows the same
  // failure message.
  if (probe != 1 && probe != 2) {
    ShowMessage(IDS_PATH_FAILED, IDS_PATH_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The page ends with the probe code, 1 or 2, as its result, and the progress page then runs
  // modally inside this handler.
  EndDialog(probe);
  CInstallProgressDlg next;
  next.DoModal();
}

void CNetworkPathDlg::OnBack() {
  // Back opens the connection page in the same nested way that Next opens the progress page.
  EndDialog(IDOK);
  CConnectionDlg previous;
  previous.DoModal();
}

void CNetworkPathDlg::OnCancelSetup() {
  if (ConfirmCancelSetup()) EndDialog(IDCANCEL);
}

}  // namespace install
