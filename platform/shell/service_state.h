// Inside the service area: the registry key of a service and its running state.
#pragma once

#include <winplat/shell/shell_services.h>

namespace winplat::services {

std::u16string ServiceKey(std::u16string_view name);
// A service is a key under Services with a Type value.
bool ServiceExists(std::u16string_view name);
bool SetState(std::u16string_view name, DWORD state);
DWORD StartType(std::u16string_view name);

}  // namespace winplat::services
