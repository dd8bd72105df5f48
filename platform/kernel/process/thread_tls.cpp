#include <win/sync.h>

#include <mutex>
#include <vector>

namespace {

constexpr DWORD kSlots = 1088;  // TLS_MINIMUM_AVAILABLE plus the expansion slots

// A slot's generation changes when it is freed, so values stored under an old allocation
// read as zero in every thread once the index is handed out again.
struct Slots {
  std::mutex lock;
  bool used[kSlots] = {};
  uint64_t generation[kSlots] = {};
};

Slots& TheSlots() {
  static auto* slots = new Slots();
  return *slots;
}

struct Value {
  uint64_t generation = 0;
  void* value = nullptr;
};
thread_local std::vector<Value> t_values;

bool Generation(DWORD index, uint64_t* generation) {
  auto& s = TheSlots();
  std::lock_guard guard(s.lock);
  if (index >= kSlots || !s.used[index]) return false;
  *generation = s.generation[index];
  return true;
}

}  // namespace

DWORD WINAPI TlsAlloc(void) {
  auto& s = TheSlots();
  std::lock_guard guard(s.lock);
  for (DWORD i = 0; i < kSlots; ++i) {
    if (s.used[i]) continue;
    s.used[i] = true;
    ++s.generation[i];
    return i;
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return TLS_OUT_OF_INDEXES;
}

BOOL WINAPI TlsFree(DWORD dwTlsIndex) {
  auto& s = TheSlots();
  std::lock_guard guard(s.lock);
  if (dwTlsIndex >= kSlots || !s.used[dwTlsIndex]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  s.used[dwTlsIndex] = false;
  ++s.generation[dwTlsIndex];
  return TRUE;
}

LPVOID WINAPI TlsGetValue(DWORD dwTlsIndex) {
  uint64_t generation = 0;
  if (!Generation(dwTlsIndex, &generation)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Callers tell a stored zero from a failure by the last error.
  SetLastError(ERROR_SUCCESS);
  if (dwTlsIndex >= t_values.size() || t_values[dwTlsIndex].generation != generation) return nullptr;
  return t_values[dwTlsIndex].value;
}

BOOL WINAPI TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue) {
  uint64_t generation = 0;
  if (!Generation(dwTlsIndex, &generation)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dwTlsIndex >= t_values.size()) t_values.resize(dwTlsIndex + 1);
  t_values[dwTlsIndex] = {generation, lpTlsValue};
  return TRUE;
}
