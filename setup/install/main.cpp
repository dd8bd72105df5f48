// RV44Ins.exe: the installer.
#include "install_app.h"

CInstallApp theApp;

AFX_PROGRAM_MAIN()
