// The status dialog as the user sees it, rendered to PNG files in the build folder.
#include "statmon_fixture.h"

using namespace smtest;

namespace {

class DialogRenderTest : public StatmonTest {
 protected:
  void SetUp() override {
    StatmonTest::SetUp();
    AddModelPrinter(u"Hadrel RV4400", u"LPT1:");
    lmstub::WriteKey(SF_JOB, "LMRun", "1");
  }
  // The pixel at a point of a control's client area in the rendered dialog.
  static uint32_t At(const winplat::user::testing::Image& image, int control, int x, int y) {
    POINT p = {x, y};
    MapWindowPoints(GetDlgItem(g_Monitor.Dialog, control), g_Monitor.Dialog, &p, 1);
    return image.At(p.x, p.y);
  }
};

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

}  // namespace
