// RV44XSM.exe as the machine runs it: started by the stand-in with "QM2093", ending by
// itself on a normal state, and a second start that finds the first.
#include "statmon_fixture.h"

#include <winplat/machine/paths.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace smtest;

namespace {

class ProcessTest : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    auto folder = winplat::ResolveWinPathA(system);
    ASSERT_TRUE(folder);
    std::filesystem::copy_file(rvtest::BuildDir() / "package" / "RV44XSM.exe", folder->host / "RV44XSM.exe");
  }
  static HWND WaitForWindow() {
    for (int i = 0; i < 1000; ++i) {
      if (HWND w = lmstub::MonitorWindow()) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
  }
  static DWORD WaitForExit(HANDLE process) {
    EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0);
    DWORD code = 0xFFFF;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
  }
};

TEST_F(ProcessTest, StartedByTheLanguageMonitorItEndsWhenThePrinterIsReadyAgain) {
  ASSERT_TRUE(lmstub::WritePrinterName(u"Hadrel RV4400"));
  HANDLE process = nullptr;
  DWORD error = 0;
  ASSERT_TRUE(lmstub::StartMonitor(&process, &error)) << error;
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(lmstub::Report(64, 131));
  EXPECT_EQ(WaitForExit(process), 0u);
  EXPECT_FALSE(lmstub::MonitorWindow());
  EXPECT_EQ(lmstub::ReadKey("Button Event", "ButtonStatus"), "205");
}

TEST_F(ProcessTest, ASecondStartFindsTheFirstAndEndsAtOnce) {
  HANDLE first = nullptr, second = nullptr;
  DWORD error = 0;
  ASSERT_TRUE(lmstub::StartMonitor(&first, &error)) << error;
  HWND window = WaitForWindow();
  ASSERT_TRUE(window);
  ASSERT_TRUE(lmstub::StartMonitor(&second, &error)) << error;
  EXPECT_EQ(WaitForExit(second), 0u);
  EXPECT_EQ(lmstub::MonitorWindow(), window) << "the first is still there";
  ASSERT_TRUE(lmstub::RequestClose());
  EXPECT_EQ(WaitForExit(first), 0u);
}

}  // namespace
