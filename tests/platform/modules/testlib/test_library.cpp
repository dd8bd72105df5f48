// A library for the loader's tests: an entry point that reports every call, exports by
// name, by alias and by ordinal, and a resource table.
#include <win/windows.h>
#include <winplat/modules/module_exports.h>
#include <winplat/modules/rcdata.h>

#include "resource_bytes.h"

// Provided by the test program, which records the calls.
extern "C" void ModuleTestEvent(const char* library, HINSTANCE module, DWORD reason, LPVOID reserved);

namespace {

HINSTANCE g_self = nullptr;
int g_touched = 0;

BOOL WINAPI LibraryEntry(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) g_self = module;
  ModuleTestEvent(TEST_LIBRARY_NAME, module, reason, reserved);
#ifdef TEST_FAIL_ATTACH
  return reason != DLL_PROCESS_ATTACH;
#else
  return TRUE;
#endif
}

}  // namespace

RV_DLL_ENTRY(LibraryEntry)

extern "C" __attribute__((visibility("default"))) int Add(int a, int b) { return a + b; }
extern "C" __attribute__((visibility("default"))) HINSTANCE SelfHandle() { return g_self; }

// Frees its own last reference and then goes on running its own code.
extern "C" __attribute__((visibility("default"))) BOOL FreeSelf() {
  BOOL freed = FreeLibrary(g_self);
  g_touched = 1;
  return freed && g_touched;
}

static void WINAPI SelfDel(HWND, HINSTANCE, LPSTR commandLine, int) { g_touched = commandLine ? 2 : 3; }
static int Five() { return 5; }

RV_MODULE_EXPORTS(RV_EXPORT_NAME("_SelfDel@16", SelfDel), RV_EXPORT_ORDINAL(5, Five))

extern "C" __attribute__((visibility("default"))) const winplat::rc::ResourceTable* RvModuleResources() {
  using namespace modtest;
  // Block 63 holds ids 992-1007; block 2 ids 16-31.
  static const Bytes zh = StringBlock({{8, u"纸张大小"}, {9, u"Letter"}, {11, u"ABCDEFGHIJ"}});
  static const Bytes en = StringBlock({{8, u"Paper size"}, {9, u"Letter"}});
  static const Bytes enOnly = StringBlock({{4, u"English only"}});
  static const Bytes rcZh = Text("zh"), rcEn = Text("en"), rcNeutral = Text("neutral"), rcTw = Text("tw"),
                     rcFr = Text("fr"), rcZhOnly = Text("zh only"), blob = Text("blob"), custom = Text("MZ");
  // DLGTEMPLATEEX header: dlgVer 1, signature 0xFFFF, then 22 bytes and empty menu/class/title.
  static const Bytes dialogEx = [] {
    Bytes d(32, 0);
    d[0] = 1;
    d[2] = 0xFF;
    d[3] = 0xFF;
    return d;
  }();
  static const Bytes dialogShort(10, 0);
  static const Bytes bmp = Bitmap(4, 2, 1, 0);
  static const Bytes bmpCut = Bitmap(4, 2, 1, 0, 40 + 8 + 4);
  static const Bytes icon = Bitmap(16, 32, 4, 0);
  static const Bytes group = [] {
    Bytes g = {0, 0, 1, 0, 1, 0, 16, 16, 16, 0, 1, 0, 4, 0, 0, 0, 0, 0, 1, 0};
    unsigned size = static_cast<unsigned>(icon.size());
    std::memcpy(&g[14], &size, 4);
    return g;
  }();
  static const Bytes groupMissing = {0, 0, 1, 0, 1, 0, 16, 16, 16, 0, 1, 0, 4, 0, 40, 0, 0, 0, 9, 0};
  auto e = [](uint16_t type, const char16_t* typeName, uint16_t id, const char16_t* name, uint16_t lang,
              const Bytes& b) {
    return winplat::rc::ResourceEntry{type, typeName, id, name, lang, b.data(), static_cast<uint32_t>(b.size())};
  };
  static const winplat::rc::ResourceEntry entries[] = {
      e(6, nullptr, 63, nullptr, 1033, en),
      e(6, nullptr, 63, nullptr, 2052, zh),
      e(6, nullptr, 2, nullptr, 1033, enOnly),
      e(10, nullptr, 1, nullptr, 1033, rcEn),
      e(10, nullptr, 1, nullptr, 2052, rcZh),
      e(10, nullptr, 1, nullptr, 0, rcNeutral),
      e(10, nullptr, 1, nullptr, 1028, rcTw),
      e(10, nullptr, 2, nullptr, 1036, rcFr),
      e(10, nullptr, 2, nullptr, 1033, rcEn),
      e(10, nullptr, 3, nullptr, 1036, rcFr),
      e(10, nullptr, 4, nullptr, 2052, rcZhOnly),
      e(0, u"BLOB", 0, u"PAYLOAD", 2052, blob),
      e(256, nullptr, 100, nullptr, 2052, custom),
      e(5, nullptr, 500, nullptr, 2052, dialogEx),
      e(5, nullptr, 501, nullptr, 2052, dialogShort),
      e(2, nullptr, 4000, nullptr, 2052, bmp),
      e(2, nullptr, 4001, nullptr, 2052, bmpCut),
      e(3, nullptr, 1, nullptr, 2052, icon),
      e(14, nullptr, 1, nullptr, 2052, group),
      e(14, nullptr, 2, nullptr, 2052, groupMissing),
  };
  static const winplat::rc::ResourceTable table = {winplat::rc::kTableVersion, sizeof entries / sizeof entries[0],
                                                   entries};
  return &table;
}
