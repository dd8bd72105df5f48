/*
 * Tests the session side of the emulated machine. ExitWindowsEx and InitiateSystemShutdownA record
 * a pending shutdown, a reboot starts services by their start type, and a logon runs the Run and
 * RunOnce registry values. Reboot and logon are carried out by the separate rvmachine tool through
 * Tool(). Tool() captures the tool's stderr in log_ and reloads the machine so this process sees
 * what the tool changed. Text() reads a file of the emulated drive from its host path so the
 * helper program's output can be compared.
 */
#include "../../support/machine_fixture.h"

#include <win/windows.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/machine/registry_store.h>
#include <winplat/shell/shell_services.h>
#include <winplat/shell/shell_session.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace reg = winplat::registry;
namespace fs = std::filesystem;

class Session : public rvtest::MachineTest {
 protected:
  // Runs rvmachine on this machine as its own process; what it and the programs it started
  // said goes to log_.
  int Tool(const std::string& args) {
    // One log per machine root, named after it; only stderr is redirected into it.
    auto file = root_.string() + ".log";
    std::string command = std::string(RV_MACHINE_TOOL) + " " + args + " 2>'" + file + "'";
    // The raw status from std::system; 0 means the command ran and exited with 0.
    int status = std::system(command.c_str());
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    log_ = text.str();
    // The log is read before the file is removed; a run that wrote nothing leaves log_ empty.
    std::remove(file.c_str());
    winplat::ReloadMachine();  // the tool changed the machine behind this process
    return status;
  }
  static std::string Text(const char* winPath) {
    // Returns the whole file as bytes; a file that cannot be opened yields an empty string.
    auto p = winplat::ResolveWinPathA(winPath);
    std::ifstream in(p->host, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  std::string log_;
};

TEST_F(Session, ExitWindowsIsRecordedAndTheRebootStartsServicesByStartType) {
  EXPECT_FALSE(winplat::session::PendingShutdown());
  // This flag value is refused with ERROR_INVALID_PARAMETER even before the shutdown privilege is
  // enabled.
  EXPECT_FALSE(ExitWindowsEx(0x100, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Shutting down takes the privilege, enabled as the setup programs enable it.
  auto enableShutdown = [] {
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    ASSERT_TRUE(LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid));
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr));
    CloseHandle(token);
  };
  enableShutdown();
  // The request is only recorded, with its flags, for PendingShutdown to report.
  ASSERT_TRUE(ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0));
  auto request = winplat::session::PendingShutdown();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->flags, static_cast<UINT>(EWX_REBOOT | EWX_FORCE));

  // The upgrade's sequence before its reboot: demand start, stopped.
  SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE spooler = OpenServiceA(scm, "Spooler", SERVICE_ALL_ACCESS);
  ASSERT_TRUE(ChangeServiceConfigA(spooler, SERVICE_NO_CHANGE, SERVICE_DEMAND_START, SERVICE_NO_CHANGE, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  SERVICE_STATUS status{};
  ASSERT_TRUE(ControlService(spooler, SERVICE_CONTROL_STOP, &status));
  ASSERT_TRUE(StartServiceA(spooler, 0, nullptr));  // running again before the reboot

  // The reboot clears the pending request and starts services by start type. With demand start the
  // spooler stays stopped, even though it was running before.
  ASSERT_EQ(Tool("reboot"), 0);
  EXPECT_FALSE(winplat::session::PendingShutdown());
  EXPECT_FALSE(winplat::services::IsRunning(u"Spooler"));  // demand start: not started at boot

  // The service handles opened before the reboot are used again after it.
  ASSERT_TRUE(ChangeServiceConfigA(spooler, SERVICE_NO_CHANGE, SERVICE_AUTO_START, SERVICE_NO_CHANGE, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr));
  ASSERT_EQ(Tool("reboot"), 0);
  EXPECT_TRUE(winplat::services::IsRunning(u"Spooler"));
  CloseServiceHandle(spooler);
  CloseServiceHandle(scm);

  // A named remote machine is refused. A null name targets this machine, and with both flags TRUE
  // it records the same reboot-and-force flags as the ExitWindowsEx call.
  EXPECT_FALSE(InitiateSystemShutdownA(const_cast<char*>("\\\\ELSEWHERE"), nullptr, 0, TRUE, TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_NETPATH));
  enableShutdown();  // the reboot started the process afresh
  ASSERT_TRUE(InitiateSystemShutdownA(nullptr, nullptr, 0, TRUE, TRUE));
  EXPECT_EQ(winplat::session::PendingShutdown()->flags, static_cast<UINT>(EWX_REBOOT | EWX_FORCE));
}

TEST_F(Session, LogonRunsTheRunValuesAndForgetsTheRunOnceOnes) {
  // The helper program is copied onto the emulated C drive so that Run values can name it by a
  // Windows path.
  auto helper = winplat::ResolveWinPathA("C:\\Tools\\helper.exe");
  fs::create_directories(helper->host.parent_path());
  fs::copy_file(RV_SHELL_HELPER, helper->host);
  const std::u16string run = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::u16string once = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
  // Each program writes a file of its own: they run side by side.
  ASSERT_EQ(reg::SetValue(reg::Hive::LocalMachine, run, u"Machine",
                          reg::StringValue(u"C:\\Tools\\helper.exe C:\\machine.txt")),
            ERROR_SUCCESS);
  ASSERT_EQ(reg::SetValue(reg::Hive::LocalMachine, once, u"Once", reg::StringValue(u"C:\\Tools\\helper.exe C:\\once.txt")),
            ERROR_SUCCESS);
  // The expected user.txt line shows this %SystemDrive% form expanded to C: before the program
  // starts.
  ASSERT_EQ(reg::SetValue(reg::Hive::CurrentUser, run, u"User",
                          reg::StringValue(u"%SystemDrive%\\Tools\\helper.exe C:\\user.txt", 2)),
            ERROR_SUCCESS);
  // A value naming a missing program must not stop the others; its failure reaches log_ and the
  // trace.
  ASSERT_EQ(reg::SetValue(reg::Hive::CurrentUser, run, u"Broken", reg::StringValue(u"C:\\Tools\\missing.exe")),
            ERROR_SUCCESS);

  // Two logons in a row. Each helper appends its command line, so each Run file gains one line per
  // logon, while once.txt keeps a single line.
  for (const char* expected : {"1", "2"}) {
    SCOPED_TRACE(std::string("logon ") + expected);
    ASSERT_EQ(Tool("logon --wait"), 0);
    SCOPED_TRACE(log_);  // each start, and what a program that failed said
    // The Run values run at every logon, the RunOnce value only at the first.
    EXPECT_EQ(Text("C:\\once.txt"), "C:\\Tools\\helper.exe C:\\once.txt\n");
    std::string machine = "C:\\Tools\\helper.exe C:\\machine.txt\n";
    std::string user = "C:\\Tools\\helper.exe C:\\user.txt\n";
    EXPECT_EQ(Text("C:\\machine.txt"), std::string(expected) == "1" ? machine : machine + machine);
    EXPECT_EQ(Text("C:\\user.txt"), std::string(expected) == "1" ? user : user + user);
    reg::ValueData data;
    // The RunOnce value is deleted once it has run; the Run values stay.
    EXPECT_EQ(reg::GetValue(reg::Hive::LocalMachine, once, u"Once", &data), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg::GetValue(reg::Hive::LocalMachine, run, u"Machine", &data), ERROR_SUCCESS);
  }
}

}  // namespace
