// Reports through the stand-in, one by one: texts, icon, step pictures, the Continue button,
// the spooler status, the information fields, the no-response watch and the two ways of
// ending.
#include "statmon_fixture.h"

#include <winplat/text/codepage.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include <fstream>
#include <sstream>

using namespace smtest;

namespace {

class InterpretationTest : public StatmonTest {
 protected:
  void SetUp() override {
    StatmonTest::SetUp();
    AddModelPrinter(u"Hadrel RV4400", u"LPT1:");
    lmstub::WriteKey(SF_JOB, "LMRun", "1");  // no query jobs in between
  }
  // Reads the control's current text from the live dialog as ANSI, at most 511 bytes plus the
  // terminator, so later checks see what the user would see rather than the program's own copy.
  std::string Control(int id) {
    char text[512] = "";
    GetDlgItemTextA(g_Monitor.Dialog, id, text, sizeof text);
    return text;
  }
  // Resolves the program's Windows path for the status file to the host path and returns the whole
  // file, so a test can compare its contents before and after a report and prove that nothing was
  // written.
  std::string StatusFile() {
    std::ifstream in(winplat::ResolveWinPathA(lmstub::StatusFilePath().c_str())->host);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// Each case is one report sent to the running program. Every field after it reflects that single
// report alone, because the cases run in one program without a restart.
TEST_F(InterpretationTest, EachAlertShowsItsTextsIconPicturesAndSetsTheSpooler) {
  struct AlertCase {
    WORD status, detail;
    const char* text;
    const char* instructionsStart;
    WORD icon, picture;
    DWORD steps;
    int continueEnabled;
    DWORD spooler;
  };
  // The cases go in order, and no two neighbours are the same report, so the duplicate filter
  // never swallows one of them.
  const AlertCase cases[] = {
      {1, 128, "Service Call(No.02)", "Service Call", 464, 350, 1, 0, PRINTER_STATUS_USER_INTERVENTION},
      {1, 137, "Service Call(No.11)", "Service Call", 464, 350, 1, 0, PRINTER_STATUS_USER_INTERVENTION},
      {1, 140, "UNKNOWN SERVICE ERROR", "Service Call", 464, 350, 1, 0, PRINTER_STATUS_USER_INTERVENTION},
      {2, 129, "No main tray", "Please insert main tray", 457, 352, 1, 0, PRINTER_STATUS_ERROR},
      {5, 128, "Front Cover Open", "Close Front Cover", 469, 367, 2, 0, PRINTER_STATUS_DOOR_OPEN},
      {6, 129, "Can not communicate with Cartridge", "1. Open Front Cover", 470, 387, 4, 0, PRINTER_STATUS_ERROR},
      {7, 128, "Toner Low", "1. Open Front Cover", 467, 372, 1, 1, PRINTER_STATUS_TONER_LOW},
      {32, 129, "Main tray paper empty", "1. Draw out Main tray", 458, 376, 3, 0, PRINTER_STATUS_PAPER_OUT},
      {33, 131, "手动纸盒进纸失败", "Take out paper jamed from Manual tray", 459, 390, 1, 0, PRINTER_STATUS_PAPER_JAM},
      {34, 5, "", "", 470, 402, 1, 0, PRINTER_STATUS_PAPER_PROBLEM},
      {35, 129, "Main tray paper mismatch", "1. Draw main tray", 455, 376, 4, 1, PRINTER_STATUS_PAPER_PROBLEM},
      {48, 0, "Data transfer error", "Data transfer error,please resend print job", 452, 350, 1, 0,
       PRINTER_STATUS_ERROR},
      {64, 128, "Warm up...", "Warm up, Please wait", 468, 360, 3, 0, PRINTER_STATUS_WARMING_UP},
      {64, 135, "Pause", "Pause", 460, 359, 1, 0, 0},
      {112, 0, "Busy", "Printer is busy for other job", 451, 364, 3, 0, PRINTER_STATUS_BUSY},
      {125, 0, "Duplex Printing", "1.Printing odd pages", 453, 397, 4, 1, 0},
      {126, 0, "Power off or cable problem", "1. Check power line", 461, 401, 1, 0, PRINTER_STATUS_ERROR},
  };
  ASSERT_EQ(Start(""), SM_RUNNING);
  for (const auto& c : cases) {
    // Names the failing case as status/detail, for example 7/128, since the loop would otherwise
    // report only the line.
    SCOPED_TRACE(std::to_string(c.status) + "/" + std::to_string(c.detail));
    Report(c.status, c.detail);
    ASSERT_TRUE(g_Monitor.Dialog);
    EXPECT_EQ(winplat::AnsiToWide(g_Monitor.StatusText), winplat::FromUtf8(c.text));
    EXPECT_EQ(winplat::AnsiToWide(Control(IDC_STATUS_TEXT)), winplat::FromUtf8(c.text));
    // rfind with position 0 is a prefix test. An empty prefix passes for any text, which is why
    // the empty case is checked again below.
    EXPECT_EQ(Control(IDC_INSTRUCTIONS).rfind(c.instructionsStart, 0), 0u) << Control(IDC_INSTRUCTIONS);
    if (!*c.instructionsStart) {
      EXPECT_EQ(Control(IDC_INSTRUCTIONS), "");
    }
    EXPECT_EQ(g_Monitor.IconId, c.icon);
    EXPECT_EQ(g_Monitor.PictureId, c.picture);
    EXPECT_EQ(GetStatusStepCount(), c.steps);
    // IsWindowEnabled returns a BOOL, so both sides are reduced to bool before they are compared.
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(g_Monitor.Dialog, IDC_CONTINUE)) != FALSE, c.continueEnabled != 0);
    EXPECT_EQ(SpoolerStatus(u"Hadrel RV4400"), c.spooler);
    EXPECT_EQ(Key(SF_BUTTON, "ButtonStatus"), "205");
    // The expected value packs the status into the low word and the detail into the high word. For
    // 7/128 that is 7 | (128 << 16) = 8388615. Warm-up 64/128 is the one exception and is stored
    // with detail 130, giving 64 | (130 << 16) = 8519744.
    EXPECT_EQ(Key(SF_BUTTON, "PrinterStatus"), std::to_string(c.status | ((c.status == 64 && c.detail == 128 ? 130u : c.detail) << 16)));
    EXPECT_EQ(g_Monitor.StepTimerState, static_cast<DWORD>(STEP_TIMER_RUNNING));
  }
}

// Each Run(1000) advances the driven clock by one step tick. The six expected pictures show this
// alert cycling through five pictures and landing on the first again after the fifth tick.
TEST_F(InterpretationTest, TheStepTimerWalksThePicturesAndWraps) {
  ASSERT_EQ(Start(""), SM_RUNNING);
  Report(33, 129);
  std::vector<WORD> pictures = {g_Monitor.PictureId};
  for (int i = 0; i < 5; ++i) {
    Run(1000);
    pictures.push_back(g_Monitor.PictureId);
  }
  EXPECT_EQ(pictures, (std::vector<WORD>{387, 385, 354, 396, 368, 387}));
  EXPECT_STREQ(g_Monitor.StatusText, "No EXIT(C) paper jam") << "the step tick leaves the texts alone";
  // A new alert starts again at its first picture.
  Report(32, 129);
  // Step numbering starts at 1, and a new alert resets it rather than carrying on from the jam's
  // position.
  EXPECT_EQ(g_Monitor.Step, 1u);
  EXPECT_EQ(g_Monitor.PictureId, 376);
}

// LifeCounter and ManualTray are written before Start so that the program already finds them when
// the first information reports arrive.
TEST_F(InterpretationTest, InformationReportsFillTheFields) {
  lmstub::WriteKey(SF_JOB, "LifeCounter", "1234");
  lmstub::WriteKey(SF_JOB, "ManualTray", "129");
  ASSERT_EQ(Start(""), SM_RUNNING);
  struct FieldCase {
    WORD status, detail;
    const char* tray1;
    const char* ep;
    // Points into g_Monitor's own buffer, so reading it after each report gives the field's
    // current value, not a copy taken when the table was built.
    char* field;
    int control;
    const char* value;
  };
  const FieldCase cases[] = {
      {65, 0, nullptr, nullptr, g_Monitor.PrintCounter, IDC_PRINT_COUNTER, "1234"},
      {66, 0, "132", nullptr, g_Monitor.MainTrayText, IDC_MAIN_TRAY, "A4 (Empty)"},  // 0x84
      {66, 1, "133", nullptr, g_Monitor.MainTrayText, IDC_MAIN_TRAY, "A4"},
      {66, 2, "128", nullptr, g_Monitor.MainTrayText, IDC_MAIN_TRAY, "No Cassette"},
      {66, 3, "192", nullptr, g_Monitor.MainTrayText, IDC_MAIN_TRAY, "未知 (Empty)"},  // 0xC0
      {66, 4, "12", nullptr, g_Monitor.MainTrayText, IDC_MAIN_TRAY, "未知 (Empty)"},  // not valid: unchanged
      {66, 5, nullptr, nullptr, g_Monitor.ManualTrayText, IDC_MANUAL_TRAY, "Not Empty"},
      {67, 0, nullptr, "2", g_Monitor.Capability, IDC_CAPABILITY, "10K"},
      {67, 1, nullptr, "1", g_Monitor.Capability, IDC_CAPABILITY, "6k"},
      {67, 2, nullptr, "13", g_Monitor.CartridgeState, IDC_CARTRIDGE_STATE, "EP life is out"},
      {113, 42, nullptr, nullptr, g_Monitor.CurrentPage, IDC_CURRENT_PAGE, "42"},
      {114, 255, nullptr, nullptr, g_Monitor.InputTray, IDC_INPUT_TRAY, "Auto"},
      {114, 7, nullptr, nullptr, g_Monitor.InputTray, IDC_INPUT_TRAY, "Auto"},
      {115, 0x0201, nullptr, nullptr, g_Monitor.PaperType, IDC_PAPER_TYPE, "A4"},
      {115, 0x0201, nullptr, nullptr, g_Monitor.PaperMedia, IDC_PAPER_MEDIA, "Thick paper"},
      {115, 0x097F, nullptr, nullptr, g_Monitor.PaperType, IDC_PAPER_TYPE, "User Define"},
      {115, 0x0950, nullptr, nullptr, g_Monitor.PaperMedia, IDC_PAPER_MEDIA, "unknown"},
  };
  // Set to 0xFFFF, a detail no case uses, so that the first case never gets a separating report.
  WORD previousDetail = 0xFFFF;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + "/" + std::to_string(c.detail) + " " + c.value);
    // Tray1 and EPStatus are written before the report, because the program reads them while it
    // handles that report. A case with no value keeps what the previous case left.
    if (c.tray1) lmstub::WriteKey(SF_JOB, "Tray1", c.tray1);
    if (c.ep) lmstub::WriteKey(SF_JOB, "EPStatus", c.ep);
    // Only the detail is compared. Consecutive cases such as 65/0 and 66/0 therefore also get the
    // extra report, which costs nothing, while the two 115/0x0201 cases need it to be taken at
    // all.
    if (c.detail == previousDetail) Report(200, 0);  // the same report twice is ignored
    previousDetail = c.detail;
    Report(c.status, c.detail);
    // The program keeps ANSI text, so both the field and the control are widened before being
    // compared with the UTF-8 expectations, some of which are Chinese.
    EXPECT_EQ(winplat::AnsiToWide(c.field), winplat::FromUtf8(c.value));
    EXPECT_EQ(winplat::AnsiToWide(Control(c.control)), winplat::FromUtf8(c.value));
  }
  // The firmware version comes from the detail's two bytes: 0x0203 gives high byte 2 and low byte
  // 3, hence "2.3".
  Report(124, 0x0203);
  EXPECT_STREQ(g_Monitor.Firmware, "2.3");
  // Status 5 reads the cartridge too, with its own capital K.
  lmstub::WriteKey(SF_JOB, "EPStatus", "1");
  // With EPStatus 1 the front-cover report fills both cartridge fields, and its capacity spelling
  // differs from status 67's "6k".
  Report(5, 128);
  EXPECT_STREQ(g_Monitor.Capability, "6K");
  EXPECT_STREQ(g_Monitor.CartridgeState, "New");
  Report(6, 128);
  EXPECT_STREQ(g_Monitor.Capability, "None");
  EXPECT_STREQ(g_Monitor.CartridgeState, "None");
  // While a query is pending the job fields read "none".
  lmstub::WriteKey(SF_JOB, "QueryJob", "2093");
  Report(115, 0x0201);
  EXPECT_STREQ(g_Monitor.PaperType, "none");
  EXPECT_EQ(Control(IDC_PAPER_TYPE), "none");
}

// Covers the three kinds of report that must leave the status file and the state unchanged: an
// exact repeat, busy while a query is pending, and the alert already on screen.
TEST_F(InterpretationTest, RepeatsBusyDuringAQueryAndAnAlertAlreadyShownChangeNothing) {
  ASSERT_EQ(Start(""), SM_RUNNING);
  Report(7, 128);
  std::string file = StatusFile();
  Report(7, 128);
  EXPECT_EQ(StatusFile(), file) << "the same report twice writes nothing";

  lmstub::WriteKey(SF_JOB, "QueryJob", "2093");
  Report(112, 0);
  // Both the current and the previous report still hold the toner alert, so the busy report was
  // dropped before it could touch either one.
  EXPECT_EQ(g_Monitor.Current.Status, 7u);
  EXPECT_EQ(g_Monitor.Previous.Status, 7u);
  EXPECT_STREQ(g_Monitor.StatusText, "Toner Low");
  // Cleared again so that the reports below are judged normally.
  lmstub::WriteKey(SF_JOB, "QueryJob", "0");

  Report(113, 3);
  file = StatusFile();
  Report(7, 128);
  // The 113 report in between means this is not a plain repeat. The toner alert is still skipped
  // because it is the one shown, yet Previous now holds 113.
  EXPECT_EQ(StatusFile(), file) << "the alert shown is not shown again";
  EXPECT_EQ(g_Monitor.Previous.Status, 113u);
}

TEST_F(InterpretationTest, TheNoResponseWatchFiresUnlessAnotherReportComes) {
  ASSERT_EQ(Start(""), SM_RUNNING);
  Report(7, 128);
  Report(126, 129);
  EXPECT_STREQ(g_Monitor.StatusText, "Toner Low") << "the watch starts; nothing is shown yet";
  // A report other than 126 arrives, and the check below shows that it does not cancel the watch.
  Report(123, 0);
  Run(5000);  // a step tick each second and a poll
  // When the watch fires, status 126 is shown with detail 0 rather than the reported 129, and the
  // no-response count goes back to 0.
  EXPECT_EQ(g_Monitor.Shown.Status, 126u);
  EXPECT_EQ(g_Monitor.Shown.Detail, 0u);
  EXPECT_STREQ(g_Monitor.StatusText, "Power off or cable problem");
  EXPECT_EQ(g_Monitor.NoResponseCount, 0u);

  Report(7, 129);
  Report(126, 129);
  Report(113, 1);  // any other report stops the watch
  // Ten seconds is twice the span that fired the watch above, so the toner alert still showing
  // proves the watch was stopped and not merely delayed.
  Run(10000);
  EXPECT_EQ(g_Monitor.Shown.Status, 7u);
}

TEST_F(InterpretationTest, TheCableAlertWritesItsStepsStraightIntoTheControl) {
  ASSERT_EQ(Start(""), SM_RUNNING);
  Report(33, 128);
  // Posts straight to the monitor window as a forced report. lParam carries the status in the low
  // word and the detail in the high word: 126 | (129 << 16) = 8454270.
  ASSERT_TRUE(PostMessageA(lmstub::MonitorWindow(), WM_SM_FORCED_REPORT, 0, 126 | (129 << 16)));
  Pump();
  EXPECT_EQ(Control(IDC_INSTRUCTIONS).rfind("1. Delete job", 0), 0u);
  // The program's stored instructions still hold the jam's text. Only the control was overwritten,
  // so the earlier text can be put back later.
  EXPECT_EQ(std::string(g_Monitor.Instructions).rfind("1. Open Front Cover", 0), 0u);
  Run(2000);
  EXPECT_EQ(Control(IDC_INSTRUCTIONS).rfind("1. Delete job", 0), 0u) << "the step tick keeps them";
  // The next alert with the earlier instructions shows them again.
  Report(33, 130);
  // The flag records that the cable text was put into the control, and the earlier instructions
  // are now back in it.
  EXPECT_EQ(Control(IDC_INSTRUCTIONS).rfind("1. Open Front Cover", 0), 0u);
  EXPECT_EQ(g_Monitor.CableTextShown, 1u);
}

// The program ends on its own in "QM2093" mode, once a report shows the printer is back to normal,
// with or without a dialog open.
TEST_F(InterpretationTest, LanguageMonitorModeEndsByItselfUserModeStays) {
  ASSERT_EQ(Start("QM2093"), SM_RUNNING);
  Report(64, 131);
  EXPECT_FALSE(Running()) << "back to normal: the program ends without a dialog";
  EXPECT_EQ(ExitCode(), 0);
  // Ending in this mode also resets the pending query id to "0".
  EXPECT_EQ(Key(SF_JOB, "QueryJob"), "0");

  ASSERT_EQ(Start("QM2093"), SM_RUNNING);
  Report(32, 128);
  EXPECT_TRUE(g_Monitor.Dialog);
  Report(64, 129);
  EXPECT_FALSE(Running());

  ASSERT_EQ(Start(""), SM_RUNNING);
  Report(64, 131);
  EXPECT_STREQ(g_Monitor.StatusText, "Ready");
  // In user mode the close request is ignored, and ButtonStatus keeps the value that a running
  // monitor writes.
  ASSERT_TRUE(lmstub::RequestClose());
  Pump();
  EXPECT_TRUE(Running()) << "a close request leaves the user's program open";
  EXPECT_EQ(Key(SF_BUTTON, "ButtonStatus"), "205");
}

TEST_F(InterpretationTest, ACancelledJobIsCancelledOnTheWatchedPrinterOnly) {
  AddModelPrinter(u"Other printer", u"LPT2:");
  // The other printer's job stays queued, and the last check on the other printer depends on it.
  DWORD other = HoldJob(u"Other printer", u"Someone else's");
  HoldJob(u"Hadrel RV4400", u"Mine");
  ASSERT_EQ(Start(""), SM_RUNNING);
  // At start the program picks up the name of the job held on its own printer.
  EXPECT_STREQ(g_Monitor.JobName, "Mine");
  Report(117, 5);
  EXPECT_STREQ(g_Monitor.StatusText, "Job canceled");
  EXPECT_EQ(QueuedJobs(u"Hadrel RV4400"), 0u);
  EXPECT_EQ(QueuedJobs(u"Other printer"), 1u);
  (void)other;

  // The language monitor's program ends on it, after cancelling and telling the monitor.
  EndStatusMonitor();
  Pump();
  // Clears the fixture's flag for the program that was just ended, so the next Start begins from a
  // stopped state.
  running_ = false;
  HoldJob(u"Hadrel RV4400", u"Mine again");
  ASSERT_EQ(Start("QM2093"), SM_RUNNING);
  Report(117, 5);
  EXPECT_FALSE(Running());
  EXPECT_EQ(QueuedJobs(u"Hadrel RV4400"), 0u);
  // These keys are what the program leaves for the language monitor when it ends this way after a
  // cancel.
  EXPECT_EQ(Key(SF_BUTTON, "ButtonStatus"), "202");
  EXPECT_EQ(Key(SF_LM_STATUS, "CurrentPrinterStatus"), "65534");
  EXPECT_EQ(Key(SF_LM_STATUS, "ValueCode"), "0");
}

// The job is held before Start. The ready report after the paper alert then lets it go to the
// port, which empties the queue.
TEST_F(InterpretationTest, ReadyResumesTheWatchedPrintersJob) {
  HoldJob(u"Hadrel RV4400", u"Held");
  ASSERT_EQ(Start(""), SM_RUNNING);
  Report(32, 128);
  Report(64, 131);
  EXPECT_EQ(QueuedJobs(u"Hadrel RV4400"), 0u) << "resumed, it went to the port";
  EXPECT_EQ(Key(SF_BUTTON, "ValueCode"), "131");
}

TEST_F(InterpretationTest, ReportsAboutAnotherPrinterAreNotTaken) {
  AddModelPrinter(u"Hadrel RV4400 (Copy 2)", u"LPT2:");
  ASSERT_EQ(Start(""), SM_RUNNING);
  // Shows which printer is watched before the name in the status file is pointed at the copy.
  ASSERT_STREQ(g_Monitor.WatchedPrinter, "Hadrel RV4400");
  lmstub::WritePrinterName(u"Hadrel RV4400 (Copy 2)");
  Report(33, 128);
  // Status 64 is what the program showed at start-up, so the jam was not taken.
  EXPECT_EQ(g_Monitor.Shown.Status, 64u) << "the other printer's jam is not ours";
  lmstub::WritePrinterName(u"Hadrel RV4400");
  Report(33, 128);
  EXPECT_EQ(g_Monitor.Shown.Status, 33u);
}

TEST_F(InterpretationTest, ReportsBeforeTheDialogAreKeptAndShownWithIt) {
  lmstub::WriteKey(SF_JOB, "Tray1", "133");
  ASSERT_EQ(Start("QM2093"), SM_RUNNING);
  // In "QM2093" mode no dialog exists yet. These information reports must be stored and only
  // displayed once an alert opens it.
  Report(66, 0);
  Report(113, 7);
  EXPECT_FALSE(g_Monitor.Dialog);
  Report(33, 128);
  ASSERT_TRUE(g_Monitor.Dialog);
  EXPECT_EQ(Control(IDC_MAIN_TRAY), "A4");
  EXPECT_EQ(Control(IDC_CURRENT_PAGE), "7");
}

// A detail the program cannot name shows no text and no steps, and no icon unless the status
// has one of its own: nothing of the alert before it stays to mislead.
TEST_F(InterpretationTest, AnUnknownDetailShowsNothingOfTheAlertBefore) {
  struct Case {
    WORD status, detail;
    WORD icon;  // 0: none
  } cases[] = {{2, 0, 0},    {4, 7, 0},    {5, 0, 469},  {6, 0, 470},  {7, 3, 0},   {32, 0, 458},
               {33, 0, 459}, {34, 0, 470}, {35, 0, 455}, {64, 136, 0}, {64, 200, 0}};
  ASSERT_EQ(Start(""), SM_RUNNING);
  // Fetched once, because the same dialog stays open for every case.
  HWND icon = GetDlgItem(g_Monitor.Dialog, IDC_STATUS_ICON);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + "/" + std::to_string(c.detail));
    Report(1, 128);  // a service call, with its steps and icon
    ASSERT_EQ(Control(IDC_INSTRUCTIONS), "Service Call");
    Report(c.status, c.detail);
    EXPECT_EQ(Control(IDC_STATUS_TEXT), "");
    EXPECT_EQ(Control(IDC_INSTRUCTIONS), "");
    EXPECT_EQ(g_Monitor.IconId, c.icon);
    // STM_GETICON asks the static control itself, which catches an icon that is still set on it
    // even when IconId says none.
    EXPECT_EQ(SendMessageA(icon, STM_GETICON, 0, 0) != 0, c.icon != 0);
    auto image = Render(g_Monitor.Dialog, "unknown_detail");
    POINT p = {15, 15};
    // The point 15,15 inside the icon control is mapped into dialog coordinates, so that the
    // rendered dialog can be sampled where the icon is drawn.
    MapWindowPoints(icon, g_Monitor.Dialog, &p, 1);
    if (!c.icon) {
      EXPECT_NE(image.At(p.x, p.y), 0xFF0000u) << "the service call's red icon is gone";
    }
  }
}

TEST_F(InterpretationTest, ANameChangeSwitchesOnlyToAPrinterTheSpoolerHas) {
  ASSERT_EQ(Start(""), SM_RUNNING);
  // The status file now names a printer that the spooler does not have.
  lmstub::WritePrinterName(u"No such printer");
  Report(123, 0);
  // 3.5 seconds lets at least one poll read the name. The watched printer stays unchanged because
  // no such printer exists.
  Run(3500);
  EXPECT_STREQ(g_Monitor.WatchedPrinter, "Hadrel RV4400");
  Report(33, 128);
  EXPECT_EQ(g_Monitor.Shown.Status, 64u) << "the status file names another printer: not ours";
  AddModelPrinter(u"Hadrel RV4400 (Copy 2)", u"LPT2:");
  lmstub::WritePrinterName(u"Hadrel RV4400 (Copy 2)");
  // Once the spooler has the copy, the same kind of poll switches to it.
  Report(123, 1);
  Run(3500);
  EXPECT_STREQ(g_Monitor.WatchedPrinter, "Hadrel RV4400 (Copy 2)");
}

// Whatever message and wParam a report comes with, one about another printer is not taken;
// the program's own reports are about its printer and always are.
TEST_F(InterpretationTest, EveryReportPathLeavesAnotherPrintersReportsAlone) {
  AddModelPrinter(u"Hadrel RV4400 (Copy 2)", u"LPT2:");
  lmstub::WritePrinterName(u"Hadrel RV4400 (Copy 2)");
  ASSERT_EQ(Start(""), SM_RUNNING);
  ASSERT_STREQ(g_Monitor.WatchedPrinter, "Hadrel RV4400");
  // At start-up the program makes a blank report of its own, status 64 with detail 137, and that
  // report opened the dialog even though the file names the other printer.
  ASSERT_TRUE(g_Monitor.Dialog) << "its own blank report opened the dialog";
  EXPECT_EQ(g_Monitor.Shown.Status, 64u);
  EXPECT_EQ(g_Monitor.Shown.Detail, 137u);
  HWND window = lmstub::MonitorWindow();
  struct Path {
    UINT msg;
    WPARAM wParam;
  } paths[] = {{WM_SM_REPORT, 0}, {WM_SM_REPORT, SM_OWN_POST}, {WM_SM_FORCED_REPORT, 0},
               {WM_SM_FORCED_REPORT, SM_OWN_POST}};
  for (const auto& p : paths) {
    // Subtracting WM_USER gives a short message number in the trace, next to wParam.
    SCOPED_TRACE(std::to_string(p.msg - WM_USER) + " " + std::to_string(p.wParam));
    // Each path posts the same jam, 33 | (128 << 16). Because the file still names the copy,
    // neither the current nor the shown report may change.
    ASSERT_TRUE(PostMessageA(window, p.msg, p.wParam, 33 | (128 << 16)));
    Pump();
    EXPECT_EQ(g_Monitor.Shown.Status, 64u) << "the other printer's jam is not ours";
    EXPECT_EQ(g_Monitor.Current.Status, 64u);
  }
  lmstub::WritePrinterName(u"Hadrel RV4400");
  ASSERT_TRUE(PostMessageA(window, WM_SM_FORCED_REPORT, 0, 33 | (128 << 16)));
  Pump();
  EXPECT_EQ(g_Monitor.Shown.Status, 33u);
}

// Fields are cut to 63 bytes, never inside a double-byte character.
TEST_F(InterpretationTest, ALongChineseJobNameIsCutOnACharacterBoundary) {
  // Two ASCII bytes plus 31 double-byte characters make 64 bytes. The 63-byte limit would fall
  // inside the last character, so 62 bytes are kept: "AB" and 30 characters, which is 32 UTF-16
  // units.
  std::u16string name = u"AB" + std::u16string(31, u'\u6D4B');  // 2 + 62 bytes in code page 936
  HoldJob(u"Hadrel RV4400", name);
  ASSERT_EQ(Start(""), SM_RUNNING);
  EXPECT_EQ(std::string(g_Monitor.JobName).size(), 62u);
  WCHAR shown[128] = {};
  GetDlgItemTextW(g_Monitor.Dialog, IDC_JOB_NAME, shown, 128);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(shown)), name.substr(0, 32));
  char field[FIELD_TEXT_SIZE];
  // A two-byte input fits well within the limit and must come back unchanged.
  CopyField(field, "\xb2\xe2");  // whole characters are copied whole
  EXPECT_STREQ(field, "\xb2\xe2");
}

}  // namespace
