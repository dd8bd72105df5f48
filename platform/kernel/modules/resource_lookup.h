// The resource search shared by FindResource, LoadString and the internal look-ups.
#pragma once

#include "module_registry.h"

#include <optional>

namespace winplat::modules {

struct Located {
  std::shared_ptr<LoadedModule> module;
  uint32_t index;
  const rc::ResourceEntry* entry;
};

// The language resources are looked for in when the caller names none.
WORD UiLanguage();

// The best entry of a type and name for a language (0: the UI language); caller holds the
// loader lock. Null with the Windows error: a stale module, a module without resources,
// no such type, no such name.
std::optional<Located> Locate(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);

}  // namespace winplat::modules
