// The tools' wording of a Win32 error: the cause in words, the code after it.
#pragma once

#include <win/base.h>

#include <string>

namespace rvtool {

// "the port does not exist (error 1796)"; a code without words of its own is "error N".
std::string ErrorText(DWORD code);

}  // namespace rvtool
