// RV44XSM.exe as the machine runs it: started by the stand-in with "QM2093", ending by
// itself on a normal state, and a second start that finds the first.
#include "statmon_fixture.h"

#include <winplat/machine/paths.h>

#include <chrono>
#include <filesystem>
#include <functional>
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
  // True once `done` holds, within ten seconds.
  static bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  static HWND WaitForWindow() { return WaitFor(MONITOR_CLASS, MONITOR_TITLE); }
  // Another process's top-level window by class and title.
  static HWND WaitFor(const char* cls, const char* title) {
    HWND w = nullptr;
    Eventually([&] { return (w = FindWindowA(cls, title)) != nullptr; });
    return w;
  }
  static bool WaitForNo(const char* cls, const char* title) {
    return Eventually([&] { return FindWindowA(cls, title) == nullptr; });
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

// The user stops the pictures; then a report, About and the delete question each make the
// dialog paint again, and the program lives on until it is closed.
TEST_F(ProcessTest, AfterStopTheDialogPaintsAgainWithoutDying) {
  ASSERT_TRUE(lmstub::WritePrinterName(u"Hadrel RV4400"));
  HANDLE process = nullptr;
  DWORD error = 0;
  ASSERT_TRUE(lmstub::StartMonitor(&process, &error)) << error;
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(lmstub::Report(33, 128));
  HWND dialog = WaitFor("#32770", "Status Monitor");
  ASSERT_TRUE(dialog);
  auto command = [](HWND to, WORD id) { return PostMessageA(to, WM_COMMAND, id, 0) != FALSE; };
  // Still running a second after the repaint; a dead program says how it ended.
  auto alive = [&] {
    if (WaitForSingleObject(process, 1000) == WAIT_TIMEOUT) return true;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    ADD_FAILURE() << "the program ended with " << code;
    return false;
  };
  ASSERT_TRUE(command(dialog, IDC_PLAY_STOP));
  ASSERT_TRUE(lmstub::Report(113, 5));
  ASSERT_TRUE(alive()) << "a page number report";
  // About and the delete question: opened from the dialog, untitled, answered, gone.
  auto answer = [&](WORD opener, WORD button) {
    HWND small = command(dialog, opener) ? WaitFor("#32770", "") : nullptr;
    return small && command(small, button) && WaitForNo("#32770", "");
  };
  ASSERT_TRUE(answer(IDC_ABOUT, IDC_ABOUT_OK));
  ASSERT_TRUE(alive()) << "About closed";
  ASSERT_TRUE(answer(IDC_DELETE, IDC_ANSWER_NO));
  ASSERT_TRUE(alive()) << "No to the delete question";
  ASSERT_TRUE(command(dialog, IDC_CLOSE));
  EXPECT_EQ(WaitForExit(process), 0u);
  EXPECT_EQ(lmstub::ReadKey("Button Event", "ButtonStatus"), "203") << "closed by the user, not dead";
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
