// The program's import of judge.dll. The loader resolves it along the library search path
// (the program's folder first) before the program runs; the program does not start without it.
#pragma once

#include <judge.h>

namespace olduninstall {

// Binds the import; false (the last error set) when judge.dll or its export is missing.
bool BindJudge();
// The bound export; before BindJudge, or after a failed one, it reports the list unreadable.
int JudgeIsPrinterInstalled(LPCSTR name, int deleteIt);

}  // namespace olduninstall
