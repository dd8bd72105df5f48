// The library's application object: made when the library is loaded, gone when it is freed.
#include <afxwin.h>
#include <winplat/modules/module_exports.h>

namespace {

class CInf9xApp : public CWinApp {
 public:
  CInf9xApp() = default;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CInf9xApp, CWinApp)
END_MESSAGE_MAP()

CInf9xApp theApp;

}  // namespace

RV_DLL_ENTRY(AfxDllMain)
