/*
 * Tests the emulated service control manager through the spooler service. It covers the run state
 * under start, stop and pause, the start type and what a boot does with it, and the checks on
 * handles, access rights and Windows version. Open() opens the manager and the spooler with full
 * access and must be called first in each test; TearDown closes whichever handles were opened, the
 * spooler before the manager. State() and StartType() read back through QueryServiceStatus and a
 * two-call QueryServiceConfigA. winplat::services::SpoolerAvailable is compared alongside, so the
 * spooler area's view must match the service state.
 */
#include "../../support/machine_fixture.h"

#include <win/windows.h>
#include <winplat/machine/machine.h>
#include <winplat/shell/shell_services.h>

#include <vector>

namespace {

class Services : public rvtest::MachineTest {
 protected:
  // A handle left null, because Open failed or was never called, is not closed.
  void TearDown() override {
    if (spooler_) CloseServiceHandle(spooler_);
    if (scm_) CloseServiceHandle(scm_);
    MachineTest::TearDown();
  }
  void Open() {
    scm_ = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    // A failed ASSERT in this helper returns only from Open, not from the test.
    ASSERT_NE(scm_, nullptr);
    spooler_ = OpenServiceA(scm_, "spooler", SERVICE_ALL_ACCESS);
    ASSERT_NE(spooler_, nullptr);
  }
  // Uses EXPECT so that a failed query still returns: dwCurrentState is then 0 from the zeroed
  // status, and the caller's comparison fails.
  DWORD State() {
    SERVICE_STATUS status{};
    EXPECT_TRUE(QueryServiceStatus(spooler_, &status));
    return status.dwCurrentState;
  }
  // Reads the configuration as the installer does: the size first, then the record.
  DWORD StartType(std::string* display = nullptr) {
    DWORD needed = 0;
    // The sizing call must fail with ERROR_INSUFFICIENT_BUFFER and report the byte count for the
    // record and its strings.
    EXPECT_FALSE(QueryServiceConfigA(spooler_, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(needed);
    // The record's strings point into buffer, so the display name is copied out before buffer goes
    // out of scope.
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
    EXPECT_TRUE(QueryServiceConfigA(spooler_, config, needed, &needed));
    if (display) *display = config->lpDisplayName;
    return config->dwStartType;
  }

  // Both handles are owned by the fixture and closed in TearDown.
  SC_HANDLE scm_ = nullptr;
  SC_HANDLE spooler_ = nullptr;
};

TEST_F(Services, TheSpoolerStopsAndStartsAndTheSpoolerAreaSeesIt) {
  Open();
  EXPECT_EQ(State(), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_TRUE(winplat::services::SpoolerAvailable());

  struct Step {
    const char* action;
    BOOL ok;
    DWORD error;
    DWORD after;
  };
  // Steps act on one service in order, each with the state it must leave. Start fails while the
  // spooler already runs, and a second stop fails. Pause on a stopped service is "not active", and
  // on a running one it is an invalid control.
  const Step steps[] = {
      {"start", FALSE, ERROR_SERVICE_ALREADY_RUNNING, SERVICE_RUNNING},
      {"stop", TRUE, ERROR_SUCCESS, SERVICE_STOPPED},
      {"stop", FALSE, ERROR_SERVICE_NOT_ACTIVE, SERVICE_STOPPED},
      {"pause", FALSE, ERROR_SERVICE_NOT_ACTIVE, SERVICE_STOPPED},
      {"start", TRUE, ERROR_SUCCESS, SERVICE_RUNNING},
      {"pause", FALSE, ERROR_INVALID_SERVICE_CONTROL, SERVICE_RUNNING},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.action);
    // Cleared before each step; the error is compared only when the step is expected to fail.
    SetLastError(ERROR_SUCCESS);
    SERVICE_STATUS status{};
    // Any action other than start or stop is sent as pause.
    BOOL ok = std::string(s.action) == "start" ? StartServiceA(spooler_, 0, nullptr)
              : std::string(s.action) == "stop" ? ControlService(spooler_, SERVICE_CONTROL_STOP, &status)
                                                : ControlService(spooler_, SERVICE_CONTROL_PAUSE, &status);
    EXPECT_EQ(ok, s.ok);
    if (!s.ok) {
      EXPECT_EQ(GetLastError(), s.error);
    }
    EXPECT_EQ(State(), s.after);
    // SpoolerAvailable must be true exactly when the service is running.
    EXPECT_EQ(winplat::services::SpoolerAvailable(), s.after == SERVICE_RUNNING);
  }
}

TEST_F(Services, TheStartTypeTogglesAndDecidesTheStateAfterABoot) {
  Open();
  std::string display;
  ASSERT_EQ(StartType(&display), static_cast<DWORD>(SERVICE_AUTO_START));
  EXPECT_EQ(display, "Print Spooler");
  // The installer's toggle: every other setting unchanged, the display name passed back.
  ASSERT_TRUE(ChangeServiceConfigA(spooler_, SERVICE_NO_CHANGE, SERVICE_DEMAND_START, SERVICE_NO_CHANGE, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, display.c_str()));
  EXPECT_EQ(StartType(), static_cast<DWORD>(SERVICE_DEMAND_START));
  // With demand start, a boot leaves the spooler stopped.
  winplat::services::StartServicesAtBoot();
  EXPECT_EQ(State(), static_cast<DWORD>(SERVICE_STOPPED));

  ASSERT_TRUE(ChangeServiceConfigA(spooler_, SERVICE_NO_CHANGE, SERVICE_DISABLED, SERVICE_NO_CHANGE, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr));
  // A disabled service refuses StartServiceA.
  EXPECT_FALSE(StartServiceA(spooler_, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DISABLED));
  // A service of its own process cannot start with the boot loader.
  EXPECT_FALSE(ChangeServiceConfigA(spooler_, SERVICE_NO_CHANGE, SERVICE_BOOT_START, SERVICE_NO_CHANGE, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // Back on auto start, a boot starts the spooler, and the display name has survived the earlier
  // changes.
  ASSERT_TRUE(ChangeServiceConfigA(spooler_, SERVICE_NO_CHANGE, SERVICE_AUTO_START, SERVICE_NO_CHANGE, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr));
  winplat::services::StartServicesAtBoot();
  EXPECT_EQ(State(), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_EQ(StartType(&display), static_cast<DWORD>(SERVICE_AUTO_START));
  EXPECT_EQ(display, "Print Spooler");
}

TEST_F(Services, HandlesRightsAndVersionsAreChecked) {
  Open();
  EXPECT_EQ(OpenServiceA(scm_, "NoSuchService", SERVICE_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  // A handle opened for querying cannot stop the service; a manager handle is no service.
  SC_HANDLE query = OpenServiceA(scm_, "Spooler", SERVICE_QUERY_STATUS);
  ASSERT_NE(query, nullptr);
  SERVICE_STATUS status{};
  EXPECT_FALSE(ControlService(query, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(QueryServiceStatus(reinterpret_cast<SC_HANDLE>(scm_), &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(CloseServiceHandle(query));
  // Once closed, the handle is invalid for queries, and closing it again fails.
  EXPECT_FALSE(QueryServiceStatus(query, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseServiceHandle(query));

  // A user without administrator rights may look but not control.
  auto config = winplat::Machine();
  config.isAdmin = false;
  ASSERT_TRUE(winplat::WriteMachineIni(config, nullptr));
  winplat::ReloadMachine();
  // Full manager access is refused to a non-administrator. Connect-only access is granted, but
  // opening the service with all access still fails.
  EXPECT_EQ(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  SC_HANDLE user = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(OpenServiceA(user, "Spooler", SERVICE_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseServiceHandle(user);

  // Windows 95/98/Me have no service control manager and the spooler is always there.
  Recreate("98");
  // After Recreate("98"), OpenSCManagerA reports the call as not implemented, yet SpoolerAvailable
  // still holds.
  EXPECT_EQ(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
  EXPECT_TRUE(winplat::services::SpoolerAvailable());
}

}  // namespace
