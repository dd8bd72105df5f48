// Start-up: the way of life, the watched printer chosen by the port test on each Windows
// version, the status file's place, and one instance per machine.
#include "statmon_fixture.h"

#include <winplat/machine/clock.h>
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>
#include <winplat/user/user_testing.h>

#include <functional>

using namespace smtest;

namespace {

// One start-up scenario: the Windows version to build, the command line, how the printers are set
// up, and the expected outcome.
struct StartCase {
  const char* name;
  std::string os;
  const char* commandLine;
  std::function<void(StatmonTest&)> printers;
  const char* watched;  // null: the program ends at start-up with its message box
  const char* folder;   // where the status file lies
};

class StartupTest : public StatmonTest {
 public:
  // Recreate builds a fresh machine of the case's Windows version, and the clock is put under test
  // control before the case's printers are added.
  void Prepare(const StartCase& c) {
    Recreate(c.os);
    winplat::clock_testing::Drive();
    driverInstalled_ = false;
    c.printers(*this);
  }
  void AddPrinter(const std::u16string& name, const std::u16string& port) { AddModelPrinter(name, port); }
  std::u16string Usb() { return ConnectUsbPrinter(); }
};

TEST_F(StartupTest, VersionCommandLineAndPrintersChooseTheWatchedPrinterOrEnd) {
  auto none = [](StatmonTest&) {};
  // These lambdas are not members of the fixture, so they cast back to StartupTest and use its
  // public wrappers.
  auto lpt = [](StatmonTest& t) { static_cast<StartupTest&>(t).AddPrinter(u"Hadrel RV4400", u"LPT1:"); };
  auto fileOnly = [](StatmonTest& t) { static_cast<StartupTest&>(t).AddPrinter(u"Hadrel RV4400", u"FILE:"); };
  auto usbAndLpt = [](StatmonTest& t) {
    auto& s = static_cast<StartupTest&>(t);
    s.AddPrinter(u"Hadrel RV4400 on LPT", u"LPT2:");
    // The USB printer carries the model's plain name, while the LPT one has a suffix, so the
    // chosen name shows which port won.
    EXPECT_EQ(s.Usb(), u"Hadrel RV4400");
  };
  auto twoOfTheModel = [](StatmonTest& t) {
    auto& s = static_cast<StartupTest&>(t);
    s.AddPrinter(u"Hadrel RV4400 A", u"COM1:");  // neither LPT nor USB: fails the port test
    s.AddPrinter(u"Hadrel RV4400 B", u"LPT2:");
  };
  auto otherModelOnly = [](StatmonTest& t) {
    auto& s = static_cast<StartupTest&>(t);
    s.AddPrinter(u"Office laser", u"LPT1:");  // the model's driver, but not the model's name
  };
  // Only the exact switch "QM2093" means language-monitor mode. A lower-case switch or one with a
  // trailing blank is treated as user mode, and with no printer that ends at start-up.
  const StartCase cases[] = {
      {"no printer", "xp", "", none, nullptr, "system32"},
      {"LPT printer", "xp", "", lpt, "Hadrel RV4400", "system32"},
      {"only on a file port", "xp", "", fileOnly, nullptr, "system32"},
      {"LPT preferred on XP", "xp", "", usbAndLpt, "Hadrel RV4400 on LPT", "system32"},
      {"USB preferred on 98", "98", "", usbAndLpt, "Hadrel RV4400", "system"},
      {"USB preferred on Me", "me", "", usbAndLpt, "Hadrel RV4400", "system"},
      {"the one that passes", "2000", "", twoOfTheModel, "Hadrel RV4400 B", "system32"},
      {"not named as the model", "vista", "", otherModelOnly, nullptr, "system32"},
      {"language monitor, no printer", "xp", "QM2093", none, "Hadrel RV4400", "system32"},
      {"switch in lower case", "xp", "qm2093", none, nullptr, "system32"},
      {"switch with a blank", "xp", "QM2093 ", none, nullptr, "system32"},
      {"Windows 95 keeps 9x folders", "95", "QM2093", none, "Hadrel RV4400", "system"},
      {"NT 4", "nt4", "QM2093", none, "Hadrel RV4400", "system32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(c);
    // Clears the records so that only this case's message boxes are counted.
    winplat::user::testing::ClearRecords();
    int code = Start(c.commandLine);
    std::string path = g_Monitor.StatusFilePath;
    // The 9x cases expect the "system" folder and the NT-family cases "system32".
    EXPECT_NE(path.find(std::string("\\") + c.folder + "\\RV44xSM.DAT"), std::string::npos) << path;
    if (!c.watched) {
      EXPECT_EQ(code, 0);
      auto boxes = winplat::user::testing::MessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, u"海德尔RV4400状态监视器");
      EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
      EXPECT_FALSE(lmstub::MonitorWindow());
      continue;
    }
    ASSERT_EQ(code, SM_RUNNING);
    EXPECT_STREQ(g_Monitor.WatchedPrinter, c.watched);
    // UserMode is 0 only for the exact switch. The "qm2093" and "QM2093 " cases end earlier, so
    // they never reach this check.
    EXPECT_EQ(g_Monitor.UserMode, std::string(c.commandLine) == "QM2093" ? 0u : 1u);
    // The ready stamp is the first thing the program writes; the first report then follows.
    EXPECT_EQ(Key(SF_BUTTON, "ValueCode"), "131");
    EXPECT_EQ(Key(SF_BUTTON, "ButtonStatus"), "205");
    HWND main = lmstub::MonitorWindow();
    ASSERT_TRUE(main);
    // The monitor window exists but stays hidden. Any dialog shown is a separate window.
    EXPECT_FALSE(IsWindowVisible(main));
    // The program is ended and the fixture flag cleared, so that the next case can start a new
    // one.
    EndStatusMonitor();
    Pump();
    running_ = false;
  }
}

TEST_F(StartupTest, TheLanguageMonitorsPrinterNameIsTakenOverInBothForms) {
  struct NameCase {
    std::string os;
    std::string stored;
    const char* watched;
  };
  const NameCase cases[] = {
      {"xp", "0048-0061x0064+0072.0065*006C/0020!0052 0056:0034;0034,0030_0030=0000", "Hadrel RV4400"},
      {"xp", "0048 0065 0000", "He"},
      {"xp", "0048 0065 ", "Hadrel RV4400"},      // no closing 0000: ignored
      {"xp", "0000", "Hadrel RV4400"},            // too short
      {"xp", "6D4B 8BD5 0000", "测试"},            // through the ANSI code page
      {"xp", "0048 00zz 0000", "H"},              // a non-digit counts as 0, ending the name
      {"xp", "0000 0048 0000", "Hadrel RV4400"},  // decodes to nothing: ignored
      {"98", "48 65 00", "He"},
      {"98", "48 65 ", "Hadrel RV4400"},
      {"95", "48-65-6C-6C-6F-00", "Hello"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.os + " " + c.stored);
    Recreate(c.os);
    winplat::clock_testing::Drive();
    ASSERT_TRUE(lmstub::WriteKey(SF_PRINTER, "PrinterName", c.stored));
    // Each case needs its own machine, because a name taken over stays for the rest of that
    // program's life.
    ASSERT_EQ(Start("QM2093"), SM_RUNNING);  // the first poll, posted at creation, takes it over
    EXPECT_EQ(winplat::AnsiToWide(g_Monitor.WatchedPrinter), winplat::FromUtf8(c.watched));
    EndStatusMonitor();
    Pump();
    running_ = false;
  }
}

TEST_F(StartupTest, TheStandInWritesTheNameAsTheProgramReadsIt) {
  EXPECT_EQ(lmstub::EncodePrinterName(u"He", true), "0048 0065 0000");
  EXPECT_EQ(lmstub::EncodePrinterName(u"He", false), "48 65 00");
  ASSERT_TRUE(lmstub::WritePrinterName(u"Hadrel RV4400 (Copy 2)"));
  ASSERT_EQ(Start("QM2093"), SM_RUNNING);
  // 100 ms of driven time is enough for the first poll to take the name over.
  Run(100);
  EXPECT_STREQ(g_Monitor.WatchedPrinter, "Hadrel RV4400 (Copy 2)");
}

TEST_F(StartupTest, ASecondStartFindsTheFirstAndEnds) {
  AddModelPrinter(u"Hadrel RV4400", u"LPT1:");
  ASSERT_EQ(Start(""), SM_RUNNING);
  HWND first = lmstub::MonitorWindow();
  HWND dialog = g_Monitor.Dialog;
  ASSERT_TRUE(dialog) << "user mode opens the dialog at once";
  // A copy of the whole state, made before the second call, to compare the semaphore handle
  // against.
  MONITOR_STATE before = g_Monitor;
  // A second start in the same process finds the first window and returns 0 without replacing the
  // window, the semaphore or the dialog.
  EXPECT_EQ(StartStatusMonitor(GetModuleHandleA(nullptr), ""), 0);
  EXPECT_EQ(lmstub::MonitorWindow(), first);
  EXPECT_EQ(g_Monitor.Semaphore, before.Semaphore) << "no second window or semaphore";
  EXPECT_TRUE(IsWindow(dialog));
}

TEST_F(StartupTest, ClosingWaitsForAHeldSemaphoreWithoutRealTime) {
  HANDLE held = CreateSemaphoreA(nullptr, 1, 1, SEMAPHORE_NAME);
  // The test takes the semaphore's only count, so the program cannot acquire it while closing.
  ASSERT_EQ(WaitForSingleObject(held, 0), WAIT_OBJECT_0);  // someone is repainting
  ASSERT_EQ(Start("QM2093"), SM_RUNNING);
  DWORD before = GetTickCount();
  ASSERT_TRUE(lmstub::RequestClose());
  Pump();
  EXPECT_FALSE(Running());
  EXPECT_EQ(ExitCode(), 0);
  // At least 1500 ticks pass on the driven clock before the program ends, which shows that closing
  // waited on the held semaphore.
  EXPECT_GE(GetTickCount() - before, 1500u) << "it waited for the repaint, on the driven clock";
  CloseHandle(held);
}

}  // namespace
