/*
 * Emulates process tokens and privileges without any real security checks. Each call passes
 * through Finish, which logs it in one shared Record and returns either an outcome a test has set
 * for that function name or the call's own default. AdjustTokenPrivileges keeps the set of
 * privileges this process has enabled, and PrivilegeEnabled reads that set. The record is cleared
 * on every machine reload. By default tokens can be opened only on NT machines.
 */
#include <win/security.h>
#include <winplat/text/codepage.h>
#include <winplat/machine/handles.h>
#include <winplat/machine/machine.h>
#include <winplat/process/security_testing.h>
#include <winplat/text/text.h>
#include <winplat/process/token.h>

#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace winplat {
namespace {

// Holds no data; it only gives token handles their kind, so that lookups can check them.
struct Token : HandleObject {
  HandleKind Kind() const override { return HandleKind::Token; }
};

struct Outcome {
  BOOL result;
  DWORD error;
};

// The one mutex guards the call log, the test outcomes and the enabled set.
struct Record {
  std::mutex lock;
  std::vector<security_testing::Call> calls;
  std::map<std::string, Outcome> outcomes;
  std::set<DWORD> enabled;  // the privileges this process has enabled
};

// Allocated once and never destroyed, so it can still be used while other static objects are being
// torn down.
Record& TheRecord() {
  static auto* record = new Record();
  return *record;
}

const bool g_resetOnReload = [] {
  OnMachineReload([] { security_testing::Reset(); });
  return true;
}();

// The well-known privilege values of Windows NT.
const struct {
  const char16_t* name;
  DWORD value;
} kPrivileges[] = {
    {u"SeCreateTokenPrivilege", 2},     {u"SeAssignPrimaryTokenPrivilege", 3}, {u"SeLockMemoryPrivilege", 4},
    {u"SeIncreaseQuotaPrivilege", 5},   {u"SeMachineAccountPrivilege", 6},     {u"SeTcbPrivilege", 7},
    {u"SeSecurityPrivilege", 8},        {u"SeTakeOwnershipPrivilege", 9},      {u"SeLoadDriverPrivilege", 10},
    {u"SeSystemProfilePrivilege", 11},  {u"SeSystemtimePrivilege", 12},        {u"SeProfileSingleProcessPrivilege", 13},
    {u"SeIncreaseBasePriorityPrivilege", 14}, {u"SeCreatePagefilePrivilege", 15}, {u"SeCreatePermanentPrivilege", 16},
    {u"SeBackupPrivilege", 17},         {u"SeRestorePrivilege", 18},           {u"SeShutdownPrivilege", 19},
    {u"SeDebugPrivilege", 20},          {u"SeAuditPrivilege", 21},             {u"SeSystemEnvironmentPrivilege", 22},
    {u"SeChangeNotifyPrivilege", 23},   {u"SeRemoteShutdownPrivilege", 24},    {u"SeUndockPrivilege", 25},
};

// Known privilege values give their name. Any other value gives "high:low", so {HighPart 0,
// LowPart 99} becomes "0:99".
std::string PrivilegeName(const LUID& luid) {
  for (auto& p : kPrivileges)
    if (luid.HighPart == 0 && luid.LowPart == p.value) return ToUtf8(p.name);
  return std::to_string(luid.HighPart) + ":" + std::to_string(luid.LowPart);
}

// Records the call and gives its outcome: the one a test set, else the default.
BOOL Finish(const char* function, std::string detail, Outcome fallback) {
  // The outcome's result is logged, and its error is always set as the last error, including
  // ERROR_SUCCESS.
  auto& r = TheRecord();
  Outcome outcome = fallback;
  {
    std::lock_guard guard(r.lock);
    auto it = r.outcomes.find(function);
    if (it != r.outcomes.end()) outcome = it->second;
    r.calls.push_back({function, std::move(detail), outcome.result});
  }
  SetLastError(outcome.error);
  return outcome.result;
}

bool HasTokens() { return Machine().IsNT(); }

// The name is matched without regard to case. The LUID is written only on success, so an unknown
// name that a test forces to succeed gets the value 0.
BOOL LookupPrivilege(std::u16string_view name, PLUID luid) {
  std::optional<DWORD> value;
  for (auto& p : kPrivileges)
    if (EqualsNoCase(name, p.name)) value = p.value;
  BOOL ok = Finish("LookupPrivilegeValue", ToUtf8(name),
                   value ? Outcome{TRUE, ERROR_SUCCESS} : Outcome{FALSE, ERROR_NO_SUCH_PRIVILEGE});
  if (ok && luid) {
    luid->LowPart = value.value_or(0);
    luid->HighPart = 0;
  }
  return ok;
}

}  // namespace

namespace security_testing {

// Returns a copy taken under the lock.
std::vector<Call> Calls() {
  auto& r = TheRecord();
  std::lock_guard guard(r.lock);
  return r.calls;
}

void Reset() {
  auto& r = TheRecord();
  std::lock_guard guard(r.lock);
  r.calls.clear();
  r.outcomes.clear();
  r.enabled.clear();
}

// The function name must match the one passed to Finish, for example "AdjustTokenPrivileges".
void SetResult(const std::string& function, BOOL result, DWORD error) {
  auto& r = TheRecord();
  std::lock_guard guard(r.lock);
  r.outcomes[function] = {result, error};
}

}  // namespace security_testing

// An unknown privilege name is reported as not enabled.
bool PrivilegeEnabled(std::u16string_view name) {
  auto& r = TheRecord();
  std::lock_guard guard(r.lock);
  for (auto& p : kPrivileges)
    if (EqualsNoCase(name, p.name)) return r.enabled.count(p.value) != 0;
  return false;
}

}  // namespace winplat

using namespace winplat;

BOOL WINAPI OpenProcessToken(HANDLE, DWORD DesiredAccess, PHANDLE TokenHandle) {
  // The process handle is not looked at. A null TokenHandle forces a failure as the default, but
  // an outcome set by a test still overrides it. A token handle is created only when the call
  // succeeds.
  Outcome fallback = HasTokens() ? Outcome{TRUE, ERROR_SUCCESS} : Outcome{FALSE, ERROR_CALL_NOT_IMPLEMENTED};
  if (!TokenHandle) fallback = {FALSE, ERROR_INVALID_PARAMETER};
  BOOL ok = Finish("OpenProcessToken", "access=" + std::to_string(DesiredAccess), fallback);
  if (TokenHandle) *TokenHandle = ok ? AddHandle<HANDLE>(std::make_shared<Token>()) : nullptr;
  return ok;
}

BOOL WINAPI LookupPrivilegeValueW(LPCWSTR, LPCWSTR lpName, PLUID lpLuid) { return LookupPrivilege(WideView(lpName), lpLuid); }

BOOL WINAPI LookupPrivilegeValueA(LPCSTR, LPCSTR lpName, PLUID lpLuid) { return LookupPrivilege(AnsiToWide(lpName), lpLuid); }

BOOL WINAPI AdjustTokenPrivileges(HANDLE TokenHandle, BOOL DisableAllPrivileges, PTOKEN_PRIVILEGES NewState,
                                  DWORD BufferLength, PTOKEN_PRIVILEGES PreviousState, PDWORD ReturnLength) {
  std::string detail = DisableAllPrivileges ? "disable-all" : "";
  if (NewState && !DisableAllPrivileges) {
    // At most 64 entries are described and applied, whatever PrivilegeCount says.
    for (DWORD i = 0; i < NewState->PrivilegeCount && i < 64; ++i) {
      const auto& p = NewState->Privileges[i];
      if (!detail.empty()) detail += " ";
      detail += PrivilegeName(p.Luid) + "=" + ((p.Attributes & SE_PRIVILEGE_ENABLED) ? "enabled" : "disabled");
    }
  }
  Outcome fallback{TRUE, ERROR_SUCCESS};
  if (!LookupHandle<Token>(TokenHandle, HandleKind::Token)) fallback = {FALSE, ERROR_INVALID_HANDLE};
  BOOL ok = Finish("AdjustTokenPrivileges", detail, fallback);
  // The error is read right after Finish, because a test may make the call succeed with
  // ERROR_NOT_ALL_ASSIGNED. It is set again at the end so that it is what the caller sees.
  DWORD error = GetLastError();
  // ERROR_NOT_ALL_ASSIGNED: the token lacks them, nothing changes.
  if (ok && error == ERROR_SUCCESS) {
    auto& r = TheRecord();
    std::lock_guard guard(r.lock);
    if (DisableAllPrivileges) r.enabled.clear();
    for (DWORD i = 0; !DisableAllPrivileges && NewState && i < NewState->PrivilegeCount && i < 64; ++i) {
      const auto& p = NewState->Privileges[i];
      // Values with a nonzero HighPart are not among the known privileges and are left out of the
      // enabled set.
      if (p.Luid.HighPart != 0) continue;
      if (p.Attributes & SE_PRIVILEGE_ENABLED) r.enabled.insert(p.Luid.LowPart);
      else r.enabled.erase(p.Luid.LowPart);
    }
  }
  // Nothing was held before: the previous state lists no privileges.
  if (ok && PreviousState && BufferLength >= sizeof(DWORD)) PreviousState->PrivilegeCount = 0;
  // The size reported is that of PrivilegeCount alone, which matches the empty previous state.
  if (ok && ReturnLength) *ReturnLength = sizeof(DWORD);
  SetLastError(error);
  return ok;
}

HANDLE WINAPI RevertToPrinterSelf(void) {
  BOOL ok = Finish("RevertToPrinterSelf", "", Outcome{TRUE, ERROR_SUCCESS});
  // A successful call returns a new token handle.
  return ok ? AddHandle<HANDLE>(std::make_shared<Token>()) : nullptr;
}

BOOL WINAPI ImpersonatePrinterClient(HANDLE hToken) {
  bool valid = LookupHandle<Token>(hToken, HandleKind::Token) != nullptr;
  // A token handle that cannot be found gives failure as the default. The handle is removed only
  // when it was a real token and the call succeeded.
  BOOL ok = Finish("ImpersonatePrinterClient", "", valid ? Outcome{TRUE, ERROR_SUCCESS} : Outcome{FALSE, ERROR_INVALID_HANDLE});
  // The spooler closes the token it hands back.
  if (ok && valid) HandleTable::Instance().Remove(HandleId(hToken), HandleKind::Token);
  return ok;
}
