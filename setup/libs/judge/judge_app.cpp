// The library's application object: made when the library is loaded, gone when it is freed.
#include <afxwin.h>
#include <winplat/modules/module_exports.h>

namespace {

class CJudgeApp : public CWinApp {
 public:
  CJudgeApp() = default;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CJudgeApp, CWinApp)
END_MESSAGE_MAP()

CJudgeApp theApp;

}  // namespace

RV_DLL_ENTRY(AfxDllMain)
