// A regular library built on the framework: one global application object, the
// framework's entry point, and exports that show which framework state they see.
#include <afxwin.h>
#include <winplat/modules/module_exports.h>

#include "afx_test_ids.h"

// Provided by the test program, which records the order of events.
extern "C" void AfxTestEvent(const char* event);

namespace {

class CLibraryApp : public CWinApp {
 public:
  CLibraryApp() : CWinApp("Library App") { AfxTestEvent("construct"); }
  ~CLibraryApp() override { AfxTestEvent("destroy"); }
  BOOL InitInstance() override {
    bool own = AfxGetApp() == this && m_hInstance && AfxGetResourceHandle() == m_hInstance;
    AfxTestEvent(own ? "init" : "init with another module's state");
#ifdef LIBRARY_FAIL_INIT
    return FALSE;
#else
    return TRUE;
#endif
  }
  int ExitInstance() override {
    AfxTestEvent("exit");
    return CWinApp::ExitInstance();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLibraryApp, CWinApp)
END_MESSAGE_MAP()

CLibraryApp theLibraryApp;

}  // namespace

RV_DLL_ENTRY(AfxDllMain)

extern "C" __attribute__((visibility("default"))) const char* LibraryAppName() { return AfxGetAppName(); }

extern "C" __attribute__((visibility("default"))) const char* LibraryGreeting() {
  static CString greeting;
  greeting.LoadString(IDS_GREETING);
  return greeting;
}
