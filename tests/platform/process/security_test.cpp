#include <win/process.h>
#include <win/security.h>
#include <winplat/process/security_testing.h>
#include <winplat/sync/waitable.h>

#include <gtest/gtest.h>
#include <machine_fixture.h>

namespace {

namespace st = winplat::security_testing;

class Security : public rvtest::MachineTest {};

// The steps a program takes to be allowed to shut Windows down.
BOOL EnableShutdownPrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return FALSE;
  TOKEN_PRIVILEGES tp{};
  tp.PrivilegeCount = 1;
  tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  BOOL ok = LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME_A, &tp.Privileges[0].Luid) &&
            AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS;
  winplat::CloseKernelObject(token);
  return ok;
}

TEST_F(Security, CallsAreRecordedAndAnswerAsTheTestSets) {
  EXPECT_TRUE(EnableShutdownPrivilege());
  auto calls = st::Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].function, "OpenProcessToken");
  EXPECT_EQ(calls[1].detail, "SeShutdownPrivilege");
  EXPECT_EQ(calls[2].function, "AdjustTokenPrivileges");
  EXPECT_EQ(calls[2].detail, "SeShutdownPrivilege=enabled");

  st::Reset();
  st::SetResult("AdjustTokenPrivileges", TRUE, ERROR_NOT_ALL_ASSIGNED);
  EXPECT_FALSE(EnableShutdownPrivilege());

  LUID luid{};
  SetLastError(0);
  EXPECT_FALSE(LookupPrivilegeValueW(nullptr, u"SeNoSuchPrivilege", &luid));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_PRIVILEGE));
  EXPECT_TRUE(LookupPrivilegeValueW(nullptr, u"sedebugprivilege", &luid));
  EXPECT_EQ(luid.LowPart, 20u);

  HANDLE self = RevertToPrinterSelf();
  ASSERT_TRUE(self);
  EXPECT_TRUE(ImpersonatePrinterClient(self));
  EXPECT_FALSE(ImpersonatePrinterClient(self));  // the token was used up
  EXPECT_EQ(st::Calls().back().function, "ImpersonatePrinterClient");
}

class Security95 : public rvtest::MachineTest {
  std::string Os() const override { return "95"; }
};

TEST_F(Security95, WindowsWithoutTokensRefusesOpenProcessToken) {
  HANDLE token = reinterpret_cast<HANDLE>(1);
  SetLastError(0);
  EXPECT_FALSE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
  EXPECT_EQ(token, nullptr);
}

}  // namespace
