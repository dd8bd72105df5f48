// The test program's own resources, exported as a program of the package exports them.
#include <winplat/modules/rcdata.h>

#include "testlib/resource_bytes.h"

extern "C" __attribute__((visibility("default"))) const winplat::rc::ResourceTable* RvModuleResources() {
  static const modtest::Bytes strings = modtest::StringBlock({{8, u"Program string"}});
  static const modtest::Bytes data = modtest::Text("program");
  static const winplat::rc::ResourceEntry entries[] = {
      {6, nullptr, 63, nullptr, 2052, strings.data(), static_cast<uint32_t>(strings.size())},
      {10, nullptr, 1, nullptr, 2052, data.data(), static_cast<uint32_t>(data.size())},
  };
  static const winplat::rc::ResourceTable table = {winplat::rc::kTableVersion, 2, entries};
  return &table;
}
