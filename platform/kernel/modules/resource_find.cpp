// FindResource and friends over the resource table compiled into each module.
#include "resource_lookup.h"

#include <win/resource.h>
#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/modules/resources.h>
#include <winplat/text/text.h>

#include <vector>

namespace winplat::modules {
namespace {

// A non-zero id means a numeric match, and text is used only when id is 0. A key that is not valid
// matches no entry.
struct Key {
  WORD id = 0;
  std::u16string text;  // upper case
  bool valid = false;
};

// MAKEINTRESOURCE ids, "#123" strings for ids, other strings compared without case.
Key ParseKey(LPCWSTR p) {
  Key key;
  if (IS_INTRESOURCE(p)) {
    key.id = LOWORD(reinterpret_cast<ULONG_PTR>(p));
    key.valid = key.id != 0;
    return key;
  }
  std::u16string_view text = WideView(p);
  if (!text.empty() && text[0] == u'#') {
    DWORD value = 0;
    for (char16_t c : text.substr(1)) {
      if (c < u'0' || c > u'9' || value > 0xFFFF) return key;
      value = value * 10 + (c - u'0');
    }
    key.id = static_cast<WORD>(value);
    key.valid = text.size() > 1 && value != 0 && value <= 0xFFFF;
    return key;
  }
  key.text = Upcase(text);
  key.valid = !key.text.empty();
  return key;
}

// A numeric key matches only entries without a name string; a string key matches only named
// entries, compared without case.
bool Matches(const Key& key, uint16_t id, const char16_t* name) {
  if (key.id) return !name && id == key.id;
  return name && EqualsNoCase(WideView(name), key.text);
}

// Exact language, its primary language, language-neutral, English, then any.
int LanguageRank(WORD have, WORD want) {
  if (have == want) return 0;
  if (PRIMARYLANGID(have) == PRIMARYLANGID(want)) return 1;
  if (PRIMARYLANGID(have) == LANG_NEUTRAL) return 2;
  if (PRIMARYLANGID(have) == LANG_ENGLISH) return 3;
  return 4;
}

}  // namespace

WORD UiLanguage() { return LOWORD(Machine().locale); }

// A neutral primary language, including the 0 that FindResource passes, is replaced by the UI
// language. A single pass keeps the lowest rank, and on a tie the earlier entry stays. If the type
// occurs but no name matches, the error is name-not-found; otherwise it is type-not-found, which
// also covers a type key that is not valid.
std::optional<Located> Locate(HMODULE handle, LPCWSTR type, LPCWSTR name, WORD language) {
  auto module = FindModule(handle);
  if (!module) return std::nullopt;
  const rc::ResourceTable* table = module->resources;
  if (!table || !table->entries) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return std::nullopt;
  }
  Key typeKey = ParseKey(type);
  Key nameKey = ParseKey(name);
  if (PRIMARYLANGID(language) == LANG_NEUTRAL) language = UiLanguage();
  bool typeSeen = false;
  // 99 is above the highest rank, 4, so it means nothing has matched yet.
  int best = 99;
  uint32_t bestIndex = 0;
  for (uint32_t i = 0; i < table->count; ++i) {
    const auto& e = table->entries[i];
    if (!typeKey.valid || !Matches(typeKey, e.typeId, e.typeName)) continue;
    typeSeen = true;
    if (!nameKey.valid || !Matches(nameKey, e.nameId, e.name)) continue;
    int rank = LanguageRank(e.language, language);
    if (rank < best) {
      best = rank;
      bestIndex = i;
    }
  }
  if (best == 99) {
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return std::nullopt;
  }
  return Located{module, bestIndex, &table->entries[bestIndex]};
}

}  // namespace winplat::modules

namespace {

using winplat::modules::LoadedModule;

// HRSRC and HGLOBAL of one table entry; the module drops both ids when it unloads.
struct ResourceHandle : winplat::HandleObject {
  winplat::HandleKind Kind() const override { return winplat::HandleKind::Resource; }
  const winplat::rc::ResourceEntry* entry = nullptr;
  bool data = false;    // the HGLOBAL of LoadResource rather than the HRSRC
  uint32_t dataId = 0;  // an HRSRC's HGLOBAL
};

// Created once per table index and then reused, so finding the same entry again returns the same
// HRSRC. The data handle is added first so the HRSRC can record its id. Both ids are stored in
// resourceHandles, which Unload clears.
std::pair<uint32_t, uint32_t>& HandlesFor(LoadedModule& module, uint32_t index, const winplat::rc::ResourceEntry* entry) {
  auto& ids = module.resourceHandles[index];
  if (!ids.first) {
    auto data = std::make_shared<ResourceHandle>();
    data->entry = entry;
    data->data = true;
    ids.second = winplat::HandleTable::Instance().Add(data);
    auto info = std::make_shared<ResourceHandle>();
    info->entry = entry;
    info->dataId = ids.second;
    ids.first = winplat::HandleTable::Instance().Add(info);
  }
  return ids;
}

// A handle of the wrong resource kind gives ERROR_INVALID_HANDLE.
std::shared_ptr<ResourceHandle> Lookup(const void* handle, bool data) {
  auto found = winplat::LookupHandle<ResourceHandle>(handle, winplat::HandleKind::Resource);
  if (found && found->data != data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return found;
}

// An "A" resource name: integer ids pass through, strings are widened.
struct WideName {
  // ptr points into this object's own text, so it is valid only while this WideName lives.
  explicit WideName(LPCSTR name) {
    if (IS_INTRESOURCE(name)) ptr = reinterpret_cast<LPCWSTR>(name);
    else {
      text = winplat::AnsiToWide(name);
      ptr = text.c_str();
    }
  }
  std::u16string text;
  LPCWSTR ptr;
};

}  // namespace

HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage) {
  std::lock_guard guard(winplat::modules::LoaderLock());
  auto found = winplat::modules::Locate(hModule, lpType, lpName, wLanguage);
  if (!found) return nullptr;
  return winplat::MakeHandle<HRSRC>(HandlesFor(*found->module, found->index, found->entry).first);
}

HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  // Note the swapped order: FindResourceW takes name before type, the Ex form takes type before
  // name. Language 0 means the UI language in Locate.
  return FindResourceExW(hModule, lpType, lpName, 0);
}

HRSRC WINAPI FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage) {
  WideName type(lpType), name(lpName);
  return FindResourceExW(hModule, type.ptr, name.ptr, wLanguage);
}

HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
  return FindResourceExA(hModule, lpType, lpName, 0);
}

// The module argument is not used. Every call for one HRSRC returns the same HGLOBAL id.
HGLOBAL WINAPI LoadResource(HMODULE, HRSRC hResInfo) {
  std::lock_guard guard(winplat::modules::LoaderLock());
  auto info = Lookup(hResInfo, false);
  if (!info) return nullptr;
  return winplat::MakeHandle<HGLOBAL>(info->dataId);
}

LPVOID WINAPI LockResource(HGLOBAL hResData) {
  auto data = Lookup(hResData, true);
  if (!data) return nullptr;
  // Points straight at the table's bytes; nothing is copied.
  return const_cast<unsigned char*>(data->entry->data);
}

DWORD WINAPI SizeofResource(HMODULE, HRSRC hResInfo) {
  auto info = Lookup(hResInfo, false);
  // Returns 0 for a stale handle or the wrong kind of handle.
  return info ? info->entry->size : 0;
}

BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }

// Names are collected and copied while the loader lock is held; the callbacks then run after it is
// released. A name with several languages is listed once, and a type with no names gives
// ERROR_RESOURCE_TYPE_NOT_FOUND. A callback returning FALSE stops the walk with
// ERROR_RESOURCE_ENUM_USER_STOP.
BOOL WINAPI EnumResourceNamesW(HMODULE hModule, LPCWSTR lpType, ENUMRESNAMEPROCW lpEnumFunc, LONG_PTR lParam) {
  if (!lpEnumFunc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct Name {
    WORD id;
    std::u16string text;
  };
  std::vector<Name> names;
  std::shared_ptr<LoadedModule> module;
  {
    std::lock_guard guard(winplat::modules::LoaderLock());
    module = winplat::modules::FindModule(hModule);
    if (!module) return FALSE;
    const auto* table = module->resources;
    if (!table || !table->entries) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return FALSE;
    }
    // Each name once, whatever languages it has.
    winplat::modules::Key typeKey = winplat::modules::ParseKey(lpType);
    for (uint32_t i = 0; i < table->count; ++i) {
      const auto& e = table->entries[i];
      if (!typeKey.valid || !winplat::modules::Matches(typeKey, e.typeId, e.typeName)) continue;
      bool seen = false;
      for (const auto& n : names)
        seen |= e.name ? !n.id && winplat::EqualsNoCase(n.text, winplat::WideView(e.name)) : n.id == e.nameId;
      // A numeric name is stored as its id with empty text; a string name is stored with id 0.
      if (!seen) names.push_back({e.name ? WORD(0) : e.nameId, e.name ? std::u16string(e.name) : std::u16string()});
    }
  }
  if (names.empty()) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  HMODULE self = winplat::MakeHandle<HMODULE>(module->id);
  for (auto& n : names) {
    // A string name is passed as a pointer into this function's own copy, not into the table.
    LPWSTR name = n.id ? reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(n.id)) : n.text.data();
    if (!lpEnumFunc(self, lpType, name, lParam)) {
      SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
      return FALSE;
    }
  }
  return TRUE;
}

BOOL WINAPI EnumResourceNamesA(HMODULE hModule, LPCSTR lpType, ENUMRESNAMEPROCA lpEnumFunc, LONG_PTR lParam) {
  if (!lpEnumFunc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WideName type(lpType);
  // Carries the caller's ANSI callback, original type and parameter through lParam. A lambda
  // without captures converts to a plain callback pointer.
  struct Relay {
    ENUMRESNAMEPROCA proc;
    LPCSTR type;
    LONG_PTR param;
  } relay{lpEnumFunc, lpType, lParam};
  auto forward = [](HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR p) -> BOOL {
    auto* r = reinterpret_cast<Relay*>(p);
    if (IS_INTRESOURCE(name)) return r->proc(module, r->type, reinterpret_cast<LPSTR>(name), r->param);
    // The narrowed name lives only for this one callback.
    std::string ansi = winplat::WideToAnsi(winplat::WideView(name));
    return r->proc(module, r->type, ansi.data(), r->param);
  };
  return EnumResourceNamesW(hModule, type.ptr, forward, reinterpret_cast<LONG_PTR>(&relay));
}

namespace winplat {

// Gives the chosen entry's bytes, size and language without creating any handles.
std::optional<ResourceBytes> FindResourceBytes(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  std::lock_guard guard(modules::LoaderLock());
  auto found = modules::Locate(module, type, name, language);
  if (!found) return std::nullopt;
  return ResourceBytes{found->entry->data, found->entry->size, found->entry->language};
}

const rc::ResourceTable* ModuleResourceTable(HMODULE module) {
  std::lock_guard guard(modules::LoaderLock());
  auto found = modules::FindModule(module);
  if (!found) return nullptr;
  // A module with no table returns null and sets ERROR_RESOURCE_DATA_NOT_FOUND.
  if (!found->resources) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return found->resources;
}

}  // namespace winplat
