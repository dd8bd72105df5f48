// The process token's privileges as AdjustTokenPrivileges left them (NT versions).
#pragma once

#include <string_view>

namespace winplat {

// Whether the process has enabled the privilege ("SeShutdownPrivilege", ...). A process
// starts with every privilege disabled, as a token of Windows NT does.
bool PrivilegeEnabled(std::u16string_view name);

}  // namespace winplat
