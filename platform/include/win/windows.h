// Everything of the simulated Win32 platform, as <windows.h> gives a Windows program.
#pragma once

#include <win/base.h>
#include <win/error.h>
#include <win/bitmap.h>
#include <win/devmode.h>

// Each area has one header; an area not yet built simply has none.
#if __has_include(<win/memory.h>)
#include <win/memory.h>
#endif
#if __has_include(<win/strings.h>)
#include <win/strings.h>
#endif
#if __has_include(<win/system.h>)
#include <win/system.h>
#endif
#if __has_include(<win/time.h>)
#include <win/time.h>
#endif
#if __has_include(<win/debug.h>)
#include <win/debug.h>
#endif
#if __has_include(<win/files.h>)
#include <win/files.h>
#endif
#if __has_include(<win/profile.h>)
#include <win/profile.h>
#endif
#if __has_include(<win/registry.h>)
#include <win/registry.h>
#endif
#if __has_include(<win/module.h>)
#include <win/module.h>
#endif
#if __has_include(<win/resource.h>)
#include <win/resource.h>
#endif
#if __has_include(<win/sync.h>)
#include <win/sync.h>
#endif
#if __has_include(<win/process.h>)
#include <win/process.h>
#endif
#if __has_include(<win/security.h>)
#include <win/security.h>
#endif
#if __has_include(<win/winddi.h>)
#include <win/winddi.h>
#endif
#if __has_include(<win/gdi.h>)
#include <win/gdi.h>
#endif
#if __has_include(<win/user.h>)
#include <win/user.h>
#endif
#include <win/system_parameters.h>
#include <win/cursor.h>
#if __has_include(<win/help.h>)
#include <win/help.h>
#endif
#if __has_include(<win/commdlg.h>)
#include <win/commdlg.h>
#endif
#if __has_include(<win/prsht.h>)
#include <win/prsht.h>
#endif
#if __has_include(<win/winddiui.h>)
#include <win/winddiui.h>
#endif
#if __has_include(<win/spooler.h>)
#include <win/spooler.h>
#endif
#if __has_include(<win/shell.h>)
#include <win/shell.h>
#endif
