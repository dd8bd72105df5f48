// RV44UIS.exe: the RV4400's uninstaller, a dialog application of the framework.
#include "uninstall_app.h"

CUnInstallApp theApp;

AFX_PROGRAM_MAIN()
