// The status dialog driven through the robot as a person would: its buttons and their
// pictures, the steps, the job, About, dragging and closing; rendered to PNG files.
#include "owned_window.h"
#include "statmon_fixture.h"

#include <win/test_robot.h>

#include <functional>

using namespace smtest;

namespace {

// Every test gets the model printer on LPT1: before starting the monitor; At and ButtonColour turn
// a control-relative point into a pixel of a rendered image.
class DialogTest : public StatmonTest {
 protected:
  void SetUp() override {
    StatmonTest::SetUp();
    AddModelPrinter(u"Hadrel RV4400", u"LPT1:");
    lmstub::WriteKey(SF_JOB, "LMRun", "1");  // no query jobs in between
  }
  // A new robot is bound to g_Monitor.Dialog on each call, so it follows the dialog when a test
  // restarts the monitor.
  win::test::Robot Robot() { return win::test::Robot(g_Monitor.Dialog); }
  // The pixel at a point of a control's client area in the rendered dialog.
  static uint32_t At(HWND dialog, const winplat::user::testing::Image& image, int control, int x, int y) {
    // The picture is the whole window, frame included.
    POINT p = {x, y};
    // Client point to screen, then minus the window's top-left corner, gives the image offset: a
    // control whose client area starts at screen (110, 80) in a window at (100, 50) maps its (4,
    // 16) to pixel (14, 46).
    ClientToScreen(GetDlgItem(dialog, control), &p);
    RECT window;
    GetWindowRect(dialog, &window);
    return image.At(p.x - window.left, p.y - window.top);
  }
  // The picture a button shows now, as rendered.
  uint32_t ButtonColour(int control, const std::string& name) {
    // The dialog is rendered and saved afresh on each call, so the colour is the one after the
    // last action.
    auto image = Render(g_Monitor.Dialog, name);
    // One fixed point of the button's client area stands for its picture; each state's bitmap is
    // told apart by its colour there.
    return At(g_Monitor.Dialog, image, control, 4, 16);
  }
};

// Tray1 and ManualTray are set before Start; the reports 66, 115 and 33 leave the jam alert
// current with its icon and first picture.
TEST_F(DialogTest, AnAlertWithItsPicturesRendersOverTheSkin) {
  lmstub::WriteKey(SF_JOB, "Tray1", "133");
  lmstub::WriteKey(SF_JOB, "ManualTray", "128");
  ASSERT_EQ(Start(""), SM_RUNNING);
  Report(66, 0);
  Report(115, 0x0001);
  Report(33, 128);
  ASSERT_TRUE(Robot().Click(IDC_PLAY_STOP));  // stopped: the dialog paints the picture itself
  // StepTimerState shows that the click reached the stop path before the image is taken.
  EXPECT_EQ(g_Monitor.StepTimerState, static_cast<DWORD>(STEP_TIMER_STOPPED));
  auto image = Render(g_Monitor.Dialog, "paper_jam_stopped");
  HWND d = g_Monitor.Dialog;
  // image.At takes window coordinates directly, frame included, so (200, 10) falls in the
  // background's title band.
  EXPECT_EQ(image.At(200, 10), 0x000080u) << "the background's title band";
  EXPECT_EQ(At(d, image, IDC_STATUS_ICON, 15, 15), 0xFF0000u) << "icon 459";
  EXPECT_EQ(At(d, image, IDC_STEP_PICTURE, 100, 3), 0x000080u) << "picture 387's band";
  // Grey 0xC0C0C0 is the disabled face, the colour the button test expects once Continue is turned
  // off.
  EXPECT_EQ(At(d, image, IDC_CONTINUE, 40, 3), 0xC0C0C0u) << "Continue is off for a jam";
  EXPECT_EQ(At(d, image, IDC_DELETE, 40, 3), 0x008080u);
}

// Stopped, the dialog draws the step picture in its own paint: every way the dialog comes to
// be painted again keeps the program alive and the picture on screen.
TEST_F(DialogTest, AfterStopEveryRepaintKeepsTheStepPicture) {
  ASSERT_EQ(Start(""), SM_RUNNING);
  Report(33, 128);
  HWND dialog = g_Monitor.Dialog;
  auto robot = Robot();
  ASSERT_TRUE(robot.Click(IDC_PLAY_STOP));
  ASSERT_EQ(g_Monitor.StepTimerState, static_cast<DWORD>(STEP_TIMER_STOPPED));
  struct Path {
    const char* name;
    std::function<void()> act;
  };
  // Each path repaints the dialog by a different route: a new report, a child window closed over
  // the picture, and a plain invalidation.
  const Path paths[] = {
      {"a page number report", [&] { Report(113, 5); }},
      {"About closed", [&] {
         ASSERT_TRUE(robot.Click(IDC_ABOUT));
         ASSERT_TRUE(win::test::Robot(OwnedBy(dialog)).Click(IDC_ABOUT_OK));
       }},
      {"No to the delete question", [&] {
         ASSERT_TRUE(robot.Click(IDC_DELETE));
         ASSERT_TRUE(win::test::Robot(OwnedBy(dialog)).Click(IDC_ANSWER_NO));
       }},
      {"the whole dialog invalidated", [&] { InvalidateRect(dialog, nullptr, TRUE); }},
  };
  for (const auto& p : paths) {
    SCOPED_TRACE(p.name);
    p.act();
    // Pump lets the messages queued by the action, the repaint among them, be handled before the
    // checks.
    Pump();
    // A fault or an exit in the dialog's own paint would show here as the program no longer
    // running.
    ASSERT_TRUE(Running());
    // Each path must leave no owned window open, so the next path starts from the bare dialog.
    ASSERT_EQ(OwnedBy(dialog), nullptr);
    auto image = Render(dialog, "stopped_repainted");
    EXPECT_EQ(At(dialog, image, IDC_STEP_PICTURE, 100, 3), 0x000080u) << "picture 387's band";
    EXPECT_EQ(At(dialog, image, IDC_STEP_PICTURE, 5, 120), 0x008080u) << "its label";
  }
}

TEST_F(DialogTest, ButtonsShowNormalHoverPressedAndDisabled) {
  ASSERT_EQ(Start(""), SM_RUNNING);
  Report(7, 128);  // Continue on
  auto robot = Robot();
  struct Step {
    const char* name;
    std::function<void()> act;
    DWORD state;
    uint32_t colour;
  };
  // The steps run in order and build on each other: the second move inside the button keeps HOVER,
  // the release gives RELEASED with the normal colour, and a move to x 300 leaves the button and
  // gives NORMAL.
  const Step steps[] = {
      {"normal", [] {}, BUTTON_NORMAL, 0x008080u},
      {"hover", [&] { robot.MoveMouse(IDC_CONTINUE, 10, 10); }, BUTTON_HOVER, 0x00FFFFu},
      {"still over it", [&] { robot.MoveMouse(IDC_CONTINUE, 12, 12); }, BUTTON_HOVER, 0x00FFFFu},
      {"pressed", [&] { robot.PressMouse(IDC_CONTINUE); }, BUTTON_PRESSED, 0x000080u},
      {"released", [&] { robot.ReleaseMouse(IDC_CONTINUE); }, BUTTON_RELEASED, 0x008080u},
      {"hover again", [&] { robot.MoveMouse(IDC_CONTINUE, 10, 10); }, BUTTON_HOVER, 0x00FFFFu},
      {"left it", [&] { robot.MoveMouse(IDC_CONTINUE, 300, 10); }, BUTTON_NORMAL, 0x008080u},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    EXPECT_EQ(ButtonState(IDC_CONTINUE)->State, s.state);
    EXPECT_EQ(ButtonColour(IDC_CONTINUE, std::string("continue_") + s.name), s.colour);
  }
  EXPECT_EQ(Key(SF_BUTTON, "ButtonStatus"), "201") << "the press and release clicked it";
  // Status 1 with detail 128 turns Continue off, and the disabled bitmap shows as grey.
  Report(1, 128);
  EXPECT_EQ(ButtonColour(IDC_CONTINUE, "continue_disabled"), 0xC0C0C0u) << "bitmap 173";
}

TEST_F(DialogTest, TheMinimiseButtonHoversNoMoreOnceClicked) {
  ASSERT_EQ(Start(""), SM_RUNNING);
  auto robot = Robot();
  robot.MoveMouse(IDC_MINIMIZE, 3, 3);
  EXPECT_EQ(ButtonState(IDC_MINIMIZE)->State, static_cast<DWORD>(BUTTON_HOVER));
  ASSERT_TRUE(robot.Click(IDC_MINIMIZE));
  // Once clicked the state stays RELEASED: a hover after the alert has brought the dialog back
  // does not set HOVER again.
  EXPECT_EQ(ButtonState(IDC_MINIMIZE)->State, static_cast<DWORD>(BUTTON_RELEASED));
  Report(32, 128);  // a raising alert brings it back
  robot.MoveMouse(IDC_MINIMIZE, 3, 3);
  EXPECT_EQ(ButtonState(IDC_MINIMIZE)->State, static_cast<DWORD>(BUTTON_RELEASED));
}

TEST_F(DialogTest, StepButtonsWalkAndWrapAndAStepBelowOneHasNoPicture) {
  ASSERT_EQ(Start("QM2093"), SM_RUNNING);
  Report(32, 129);  // three pictures: 376, 377, 378
  auto robot = Robot();
  // With the step timer stopped, only Prev and Next move the picture.
  ASSERT_TRUE(robot.Click(IDC_PLAY_STOP));
  EXPECT_EQ(g_Monitor.UserMode, 1u) << "working the pictures keeps the program open";
  struct Press {
    int button;
    DWORD step;
    WORD picture;
  };
  // From step 1 of three, Prev wraps to 3 (378), Next wraps from 3 to 1 (376), Next goes to 2
  // (377), and Prev back to 1 (376).
  const Press presses[] = {{IDC_PREV, 3, 378}, {IDC_NEXT, 1, 376}, {IDC_NEXT, 2, 377}, {IDC_PREV, 1, 376}};
  for (const auto& p : presses) {
    ASSERT_TRUE(robot.Click(p.button));
    EXPECT_EQ(g_Monitor.Step, p.step);
    EXPECT_EQ(g_Monitor.PictureId, p.picture);
  }
  // Three seconds with the timer stopped must leave the picture where the buttons put it.
  Run(3000);
  EXPECT_EQ(g_Monitor.PictureId, 376) << "stopped, the pictures stay";
  ASSERT_TRUE(robot.Click(IDC_PLAY_STOP));
  // Playing again, the timer moves the picture on one step, from 376 to 377, within a second.
  Run(1000);
  EXPECT_EQ(g_Monitor.PictureId, 377);

  // An alert without pictures: forward stays at 1 and paints nothing, back goes to 0 and
  // paints the empty picture, not one before the list.
  Report(117, 137);
  ASSERT_TRUE(robot.Click(IDC_PLAY_STOP));
  // A sentinel id set by hand shows whether Next repaints: loading any picture would overwrite it.
  g_Monitor.PictureId = 1;
  ASSERT_TRUE(robot.Click(IDC_NEXT));
  EXPECT_EQ(g_Monitor.Step, 1u);
  EXPECT_EQ(g_Monitor.PictureId, 1) << "nothing repainted";
  ASSERT_TRUE(robot.Click(IDC_PREV));
  // Prev from 1 goes to 0 and loads IDB_NO_PICTURE; a second Prev stays at 0 instead of wrapping
  // as it did with three pictures.
  EXPECT_EQ(g_Monitor.Step, 0u);
  EXPECT_EQ(g_Monitor.PictureId, IDB_NO_PICTURE);
  ASSERT_TRUE(robot.Click(IDC_PREV));
  EXPECT_EQ(g_Monitor.Step, 0u);
  EXPECT_EQ(g_Monitor.PictureId, IDB_NO_PICTURE);
}

TEST_F(DialogTest, ContinueTellsTheLanguageMonitorAndEndsItsDuplexProgram) {
  ASSERT_EQ(Start(""), SM_RUNNING);
  auto robot = Robot();
  Report(7, 128);
  ASSERT_TRUE(robot.Click(IDC_CONTINUE));
  // The click writes ContinueGo and ButtonStatus to the button keys and the 64/131 pair to the
  // language monitor's status keys.
  EXPECT_EQ(Key(SF_BUTTON, "ContinueGo"), "1");
  EXPECT_EQ(Key(SF_BUTTON, "ButtonStatus"), "201");
  EXPECT_EQ(Key(SF_LM_STATUS, "CurrentPrinterStatus"), "64");
  EXPECT_EQ(Key(SF_LM_STATUS, "ValueCode"), "131");
  // ContinueGo is reset by hand so the next check can tell whether a click wrote it again.
  lmstub::WriteKey(SF_BUTTON, "ContinueGo", "0");
  Report(35, 128);
  Report(113, 2);  // an information report is now the current one
  // With an information report current, Continue writes nothing to ContinueGo.
  ASSERT_TRUE(robot.Click(IDC_CONTINUE));
  EXPECT_EQ(Key(SF_BUTTON, "ContinueGo"), "0");
  Report(125, 0);
  // After report 125 and Continue, a program started without an argument keeps running.
  ASSERT_TRUE(robot.Click(IDC_CONTINUE));
  EXPECT_TRUE(Running()) << "the user's own program stays";

  EndStatusMonitor();
  Pump();
  // The program has ended; running_ is cleared so the fixture's record agrees with it before the
  // second Start.
  running_ = false;
  // Started with QM2093 this time, the same Continue after report 125 ends the program.
  ASSERT_EQ(Start("QM2093"), SM_RUNNING);
  Report(125, 0);
  ASSERT_TRUE(Robot().Click(IDC_CONTINUE));
  Pump();
  EXPECT_FALSE(Running()) << "the language monitor's program ends after the duplex turn";
}

TEST_F(DialogTest, DeleteJobAsksOnceAndYesCancelsTheJob) {
  // Two held jobs let the test count exactly one cancellation for each Yes.
  HoldJob(u"Hadrel RV4400", u"First");
  HoldJob(u"Hadrel RV4400", u"Second");
  ASSERT_EQ(Start(""), SM_RUNNING);
  Report(33, 128);
  HWND dialog = g_Monitor.Dialog;
  auto robot = Robot();
  ASSERT_TRUE(robot.Click(IDC_DELETE));
  HWND question = OwnedBy(dialog);
  ASSERT_TRUE(question);
  Render(question, "delete_job");
  // A second click while the question is open must not open another one.
  ASSERT_TRUE(robot.Click(IDC_DELETE));
  EXPECT_EQ(OwnedBy(dialog), question) << "one question at a time";
  win::test::Robot(question).Click(IDC_ANSWER_NO);
  EXPECT_FALSE(IsWindow(question));
  EXPECT_EQ(QueuedJobs(u"Hadrel RV4400"), 2u);

  // The printer name is written to the language monitor's key so that Yes has a printer whose job
  // it cancels; the key is empty afterwards.
  lmstub::WritePrinterName(u"Hadrel RV4400");
  ASSERT_TRUE(robot.Click(IDC_DELETE));
  question = OwnedBy(dialog);
  ASSERT_TRUE(win::test::Robot(question).Click(IDC_ANSWER_YES));
  EXPECT_FALSE(IsWindow(question));
  EXPECT_EQ(QueuedJobs(u"Hadrel RV4400"), 1u) << "one job cancelled";
  EXPECT_EQ(Key(SF_BUTTON, "ButtonStatus"), "202");
  EXPECT_EQ(Key(SF_LM_STATUS, "CurrentPrinterStatus"), "65534");
  EXPECT_EQ(Key(SF_PRINTER, "PrinterName"), "");
  EXPECT_TRUE(IsWindow(dialog)) << "without a query the dialog stays";

  // With QueryJob set, Yes deletes that job and ends the program, and QueryJob is reset to 0.
  lmstub::WriteKey(SF_JOB, "QueryJob", "2093");
  ASSERT_TRUE(robot.Click(IDC_DELETE));
  ASSERT_TRUE(win::test::Robot(OwnedBy(dialog)).Click(IDC_ANSWER_YES));
  Pump();
  EXPECT_FALSE(Running()) << "the query's job was deleted: the program ends";
  EXPECT_EQ(QueuedJobs(u"Hadrel RV4400"), 0u);
  EXPECT_EQ(Key(SF_JOB, "QueryJob"), "0");
}

TEST_F(DialogTest, AboutOpensAndClosesAndCloseEndsTheProgram) {
  ASSERT_EQ(Start("QM2093"), SM_RUNNING);
  Report(5, 128);
  HWND dialog = g_Monitor.Dialog;
  ASSERT_TRUE(Robot().Click(IDC_ABOUT));
  // Opening About sets UserMode to 1, as working the step pictures does.
  EXPECT_EQ(g_Monitor.UserMode, 1u);
  HWND about = OwnedBy(dialog);
  ASSERT_TRUE(about);
  auto image = Render(about, "about");
  EXPECT_EQ(image.At(100, 10), 0x000080u) << "its background's band";
  win::test::Robot(about).MoveMouse(IDC_ABOUT_OK, 5, 5);
  EXPECT_EQ(ButtonState(IDC_ABOUT_OK)->State, static_cast<DWORD>(BUTTON_HOVER));
  ASSERT_TRUE(win::test::Robot(about).Click(IDC_ABOUT_OK));
  EXPECT_FALSE(IsWindow(about));
  EXPECT_EQ(ButtonState(IDC_ABOUT_OK)->State, static_cast<DWORD>(BUTTON_RELEASED)) << "never pressed";
  // A second About starts with the state the button had.
  ASSERT_TRUE(Robot().Click(IDC_ABOUT));
  EXPECT_EQ(ButtonState(IDC_ABOUT_OK)->State, static_cast<DWORD>(BUTTON_RELEASED));

  // Close writes ButtonStatus 203 and the status pair, and the program has ended once Pump has
  // run.
  ASSERT_TRUE(Robot().Click(IDC_CLOSE));
  Pump();
  EXPECT_FALSE(Running());
  EXPECT_EQ(Key(SF_BUTTON, "ButtonStatus"), "203");
  EXPECT_EQ(Key(SF_LM_STATUS, "CurrentPrinterStatus"), "65534");
  EXPECT_EQ(Key(SF_LM_STATUS, "ValueCode"), "0");
}

TEST_F(DialogTest, APressOnTheBackgroundDragsTheDialog) {
  ASSERT_EQ(Start(""), SM_RUNNING);
  RECT before;
  GetWindowRect(g_Monitor.Dialog, &before);
  // The press at (300, 10) lands on the background, not a control; the drag must move the window
  // by exactly (40, 25) and keep its width.
  ASSERT_TRUE(Robot().Drag(300, 10, 40, 25));
  RECT after;
  GetWindowRect(g_Monitor.Dialog, &after);
  EXPECT_EQ(after.left - before.left, 40);
  EXPECT_EQ(after.top - before.top, 25);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
}

}  // namespace
