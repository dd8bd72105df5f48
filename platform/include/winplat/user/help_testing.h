// What tests see of help: every WinHelp and HtmlHelp request, in order. There is no help
// viewer on the machine, so a request is only recorded.
#pragma once

#include <win/base.h>

#include <string>
#include <vector>

namespace winplat::help_testing {

struct HelpRequest {
  std::string api;  // "WinHelpW", "WinHelpA", "HtmlHelpW", "HtmlHelpA"
  HWND caller = nullptr;
  std::u16string file;
  UINT command = 0;
  ULONG_PTR data = 0;
};
std::vector<HelpRequest> Requests();
void Clear();

}  // namespace winplat::help_testing
