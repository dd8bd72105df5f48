// Just enough COM for the shell's objects: per-thread initialisation, CoCreateInstance for
// the classes built in, and the task allocator.
#include "shell_link.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

extern "C" {
// Given C linkage so callers that declare these GUIDs extern by name link to these definitions.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IShellLinkA = {0x000214EE, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
}

namespace {

// Per-thread count of outstanding initialisations, and the mode recorded by the first of them.
thread_local int t_initCount = 0;
thread_local bool t_multithreaded = false;

// The task allocator remembers block sizes for IMalloc::GetSize and DidAlloc.
std::mutex g_lock;
// Allocated with new and never deleted, so no destructor runs on the map at exit.
std::unordered_map<void*, size_t>& Blocks() {
  static auto* blocks = new std::unordered_map<void*, size_t>();
  return *blocks;
}

class TaskAllocator final : public IMalloc {
 public:
  // Answers only IUnknown and IMalloc; any other IID clears *ppv.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMalloc)) {
      *ppv = this;
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // One allocator for the process, never freed.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  // Routes through the CoTaskMem functions, so blocks from this interface and from CoTaskMemAlloc
  // mix freely and are all tracked in Blocks.
  void* Alloc(SIZE_T cb) override { return CoTaskMemAlloc(cb); }
  void* Realloc(void* pv, SIZE_T cb) override { return CoTaskMemRealloc(pv, cb); }
  void Free(void* pv) override { CoTaskMemFree(pv); }
  // An untracked pointer gives (SIZE_T)-1; a zero-byte allocation reports 0, its requested size.
  SIZE_T GetSize(void* pv) override {
    std::lock_guard guard(g_lock);
    auto it = Blocks().find(pv);
    return it == Blocks().end() ? static_cast<SIZE_T>(-1) : it->second;
  }
  int DidAlloc(void* pv) override {
    // Null gives -1; otherwise 1 when the block is tracked and 0 when not.
    if (!pv) return -1;
    std::lock_guard guard(g_lock);
    return Blocks().count(pv) ? 1 : 0;
  }
  void HeapMinimize() override {}
};

}  // namespace

extern "C" {

HRESULT WINAPI CoInitializeEx(LPVOID, DWORD dwCoInit) {
  // Any call without the apartment-threaded bit counts as multithreaded.
  bool multithreaded = (dwCoInit & COINIT_APARTMENTTHREADED) == 0;
  if (t_initCount > 0) {
    // A different mode on an initialised thread fails without raising the count.
    if (multithreaded != t_multithreaded) return RPC_E_CHANGED_MODE;
    ++t_initCount;
    // A nested call with the same mode counts up and needs its own CoUninitialize.
    return S_FALSE;
  }
  t_multithreaded = multithreaded;
  t_initCount = 1;
  return S_OK;
}

HRESULT WINAPI CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void WINAPI CoUninitialize(void) {
  // Never goes below zero, so extra calls are ignored.
  if (t_initCount > 0) --t_initCount;
}

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Fails on a thread with no outstanding initialisation.
  if (t_initCount == 0) return CO_E_NOTINITIALIZED;
  // Only the shell link class, and only in-process.
  if (!IsEqualCLSID(rclsid, CLSID_ShellLink) || !(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  return winplat::shell::CreateShellLink(riid, ppv);
}

LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) {
  // Zero bytes still get one, so a non-null pointer comes back while the map records 0.
  void* p = std::malloc(cb ? cb : 1);
  if (!p) return nullptr;
  std::lock_guard guard(g_lock);
  Blocks()[p] = cb;
  return p;
}

LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb) {
  if (!pv) return CoTaskMemAlloc(cb);
  std::lock_guard guard(g_lock);
  auto it = Blocks().find(pv);
  if (it == Blocks().end()) return nullptr;  // not ours: refuse rather than corrupt the heap
  // The lock is held across realloc so no other thread frees or resizes this block meanwhile; on
  // failure the old block stays recorded and valid.
  void* p = std::realloc(pv, cb ? cb : 1);
  if (!p) return nullptr;
  // The block is re-entered under its new address, which may equal the old one.
  Blocks().erase(it);
  Blocks()[p] = cb;
  return p;
}

void WINAPI CoTaskMemFree(LPVOID pv) {
  if (!pv) return;
  {
    std::lock_guard guard(g_lock);
    // A pointer the allocator never gave out is ignored instead of freed.
    if (!Blocks().erase(pv)) return;
  }
  std::free(pv);
}

HRESULT WINAPI SHGetMalloc(LPMALLOC* ppMalloc) {
  // One static object, handed out without reference counting.
  static TaskAllocator allocator;
  if (!ppMalloc) return E_INVALIDARG;
  *ppMalloc = &allocator;
  return S_OK;
}

}  // extern "C"
