// A machine with printers of the model, the status monitor running in this process on the
// driven clock, and the language-monitor stand-in that scripts its reports.
#pragma once

#include <machine_fixture.h>

#include <lm_stub.h>
#include <statmon.h>

#include <winplat/user/user_testing.h>

#include <string>

namespace smtest {

class StatmonTest : public rvtest::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The model's driver (once) and a printer of it on the port.
  void AddModelPrinter(const std::u16string& name, const std::u16string& port);
  // The USB monitor and its port USB001, with Plug and Play's printer of the model on it.
  std::u16string ConnectUsbPrinter();
  // Starts the monitor with the command line; SM_RUNNING while it runs, else its exit code.
  int Start(const char* commandLine);
  // Delivers what is waiting; false once the program has ended.
  bool Pump();
  // Moves driven time on by ms in 100 ms steps, delivering timers as they come due.
  void Run(DWORD ms);
  // The stand-in reports status/detail and the monitor handles it.
  void Report(WORD status, WORD detail);
  bool Running() const { return running_; }
  int ExitCode() const { return exitCode_; }
  std::string Key(const char* section, const char* key) { return lmstub::ReadKey(section, key); }
  // A job of the printer, held in its queue (paused) so that the monitor sees it.
  DWORD HoldJob(const std::u16string& printer, const std::u16string& document);
  DWORD QueuedJobs(const std::u16string& printer);
  DWORD SpoolerStatus(const std::u16string& printer);
  // The window as drawn, also written to statmon_<name>.png in the build folder.
  winplat::user::testing::Image Render(HWND window, const std::string& name);

  bool running_ = false;
  int exitCode_ = -1;
  bool driverInstalled_ = false;
};

}  // namespace smtest
