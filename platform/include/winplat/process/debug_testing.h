// What tests see of the debugger output: every OutputDebugString text, in order. No debugger
// is attached, so the text goes nowhere else.
#pragma once

#include <string>
#include <vector>

namespace winplat::debug_testing {

std::vector<std::u16string> Output();
void Clear();

}  // namespace winplat::debug_testing
