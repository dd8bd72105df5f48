// The status dialog as the user sees it, rendered to PNG files in the build folder.
#include "owned_window.h"
#include "statmon_fixture.h"

#include <win/test_robot.h>

using namespace smtest;

namespace {

class DialogRenderTest : public StatmonTest {
 protected:
  void SetUp() override {
    StatmonTest::SetUp();
    AddModelPrinter(u"Hadrel RV4400", u"LPT1:");
    lmstub::WriteKey(SF_JOB, "LMRun", "1");
  }
  // The pixel at a point of a control's client area (the dialog's own for control 0) in the
  // rendered dialog, which is the whole window; 0xFFFFFFFF off the picture.
  static uint32_t At(const winplat::user::testing::Image& image, int control, int x, int y,
                     HWND dialog = g_Monitor.Dialog) {
    POINT p = {x, y};
    ClientToScreen(control ? GetDlgItem(dialog, control) : dialog, &p);
    RECT window;
    GetWindowRect(dialog, &window);
    p.x -= window.left;
    p.y -= window.top;
    if (p.x < 0 || p.y < 0 || p.x >= image.width || p.y >= image.height) return 0xFFFFFFFFu;
    return image.At(p.x, p.y);
  }
};

// Every state the user meets shows the whole skin, 522 x 460 as the background is stretched,
// and the whole of its step picture, 212 x 136, label band included.
TEST_F(DialogRenderTest, EveryStateShowsTheWholeBackgroundAndStepPicture) {
  struct State {
    const char* name;
    WORD status, detail;
    bool stop;
    uint32_t label;  // the colour of the picture's label band, at its bottom row
  } states[] = {
      {"ready", 64, 131, false, 0xFFFFFFu},      // picture 363 has no label
      {"jam", 33, 128, false, 0x008080u},        {"paper_out", 32, 129, false, 0x008080u},
      {"toner_low", 7, 128, false, 0x008080u},   {"unknown_code", 99, 0, false, 0x008080u},
      {"after_stop", 7, 129, true, 0x008080u},
  };
  ASSERT_EQ(Start(""), SM_RUNNING);
  for (const auto& s : states) {
    SCOPED_TRACE(s.name);
    Report(s.status, s.detail);
    if (s.stop) {
      ASSERT_TRUE(win::test::Robot(g_Monitor.Dialog).Click(IDC_PLAY_STOP));
    }
    // The step timer would move the pictures on between reports; the first one is looked at.
    auto image = Render(g_Monitor.Dialog, std::string("state_") + s.name);
    RECT rc;
    GetClientRect(g_Monitor.Dialog, &rc);
    EXPECT_EQ(rc.right, 522);
    EXPECT_EQ(rc.bottom, 460);
    EXPECT_EQ(At(image, 0, 260, 440), 0x000080u) << "the background's bottom band";
    EXPECT_EQ(At(image, 0, 521, 459), 0x000080u) << "its bottom right corner";
    GetClientRect(GetDlgItem(g_Monitor.Dialog, IDC_STEP_PICTURE), &rc);
    EXPECT_GE(rc.right, STEP_PICTURE_WIDTH);
    EXPECT_GE(rc.bottom, STEP_PICTURE_HEIGHT);
    EXPECT_EQ(At(image, IDC_STEP_PICTURE, 100, 3), 0x000080u) << "the picture's top band";
    EXPECT_EQ(At(image, IDC_STEP_PICTURE, 3, 134), s.label) << "the picture's label band";
  }
}

TEST_F(DialogRenderTest, AnAlertShowsItsTextsIconAndFirstPicture) {
  lmstub::WriteKey(SF_JOB, "Tray1", "133");
  ASSERT_EQ(Start(""), SM_RUNNING);
  Report(66, 0);
  Report(33, 128);
  KillTimer(g_Monitor.MainWindow, STEP_TIMER);  // the picture stays on the first step
  g_Monitor.StepTimerState = STEP_TIMER_STOPPED;
  auto image = Render(g_Monitor.Dialog, "paper_jam");
  RECT rc;
  GetClientRect(g_Monitor.Dialog, &rc);
  EXPECT_EQ(rc.right, 522) << "the background's width in dialog units of its font";
  // Icon 459 is a red disc.
  EXPECT_EQ(At(image, IDC_STATUS_ICON, 15, 15), 0xFF0000u);
}

// About and the delete question are skinned the same way: their client areas are their
// backgrounds' sizes, frame line at the bottom right included.
TEST_F(DialogRenderTest, AboutAndTheDeleteQuestionShowTheirWholeBackground) {
  ASSERT_EQ(Start(""), SM_RUNNING);
  struct Small {
    const char* name;
    int opener, answer;
    LONG width, height;
  } smalls[] = {{"about_whole", IDC_ABOUT, IDC_ABOUT_OK, 343, 233},
                {"delete_job_whole", IDC_DELETE, IDC_ANSWER_NO, 343, 194}};
  for (const auto& d : smalls) {
    SCOPED_TRACE(d.name);
    ASSERT_TRUE(win::test::Robot(g_Monitor.Dialog).Click(d.opener));
    HWND small = OwnedBy(g_Monitor.Dialog);
    ASSERT_TRUE(small);
    RECT rc;
    GetClientRect(small, &rc);
    EXPECT_EQ(rc.right, d.width);
    EXPECT_EQ(rc.bottom, d.height);
    auto image = Render(small, d.name);
    EXPECT_EQ(At(image, 0, d.width - 1, d.height - 1, small), 0x000080u);
    ASSERT_TRUE(win::test::Robot(small).Click(d.answer));
  }
}

}  // namespace
