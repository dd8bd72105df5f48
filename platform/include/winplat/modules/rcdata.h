// The resource table that tools/rc compiles into a module. The module loader finds it by
// the exported symbol RvModuleResources; the data of each entry is in Windows' binary
// resource format (string blocks of 16, DLGTEMPLATE(EX), BITMAPINFOHEADER + bits, ...).
#pragma once

#include <cstdint>

namespace winplat::rc {

struct ResourceEntry {
  uint16_t typeId;           // RT_* number; 0 when typeName names the type
  const char16_t* typeName;  // upper-case type name, or null
  uint16_t nameId;           // resource number; 0 when name names it
  const char16_t* name;      // upper-case name, or null
  uint16_t language;         // LANGID, e.g. 2052
  const unsigned char* data;
  uint32_t size;
};

struct ResourceTable {
  uint32_t version;  // kTableVersion
  uint32_t count;
  const ResourceEntry* entries;
};

constexpr uint32_t kTableVersion = 1;

}  // namespace winplat::rc

#define RV_RESOURCE_SYMBOL "RvModuleResources"
extern "C" typedef const winplat::rc::ResourceTable* (*RvModuleResourcesProc)(void);
