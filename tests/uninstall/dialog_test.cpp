// The program's start and its dialog in this process, the robot at the keyboard: a second
// instance, the confirmation and its No, a busy queue, a path of another shape, the 8.3
// path, Enter and Esc while the removal runs, the picture of the dialog, and the ends: the
// restart question (No leaves the Run value) and the success message.
#include "uninstall_fixture.h"

#include <winplat/user/message_box_render.h>
#include <uninstall_app.h>
#include <uninstall_names.h>
#include <uninstall_resources.h>
#include <uninstall_steps.h>

#include <win/test_robot.h>
#include <winplat/shell/shell_session.h>
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>

namespace uninstalltest {
namespace {

class Dialog : public UninstallTest {
 protected:
  std::string Os() const override { return "xp"; }
  // The program's start; the robot's script runs once the dialog is up.
  void Start() { EXPECT_FALSE(theApp.InitInstance()); }
  static std::string Text(UINT id) {
    char text[512] = {};
    LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text);
    return winplat::ToUtf8(winplat::AnsiToWide(text));
  }
  static std::string With(std::string text, const std::string& printer) {
    return text.replace(text.find("%s"), 2, printer);
  }
  win::test::Robot robot_;
};

TEST_F(Dialog, ASecondInstanceIsRefused) {
  HANDLE running = CreateMutexA(nullptr, TRUE, kUninstallMutex);
  ASSERT_TRUE(Install("Office", "LPT1:"));
  auto before = Dump();
  Start();
  EXPECT_EQ(Boxes(), std::vector<std::string>{Text(IDS_SECOND_INSTANCE)});
  EXPECT_EQ(Diff(before, Dump()), std::vector<std::string>{});
  CloseHandle(running);
}

TEST_F(Dialog, NoToTheQuestionRemovesNothing) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  auto before = Dump();
  robot_.AnswerNextMessageBox(IDNO);
  Start();
  auto boxes = robot_.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(winplat::ToUtf8(boxes[0].text), With(Text(IDS_CONFIRM), "Office"));
  EXPECT_EQ(winplat::ToUtf8(boxes[0].caption), "Office" + Text(IDS_CAPTION_SUFFIX));
  EXPECT_EQ(boxes[0].type & (MB_TYPEMASK | MB_DEFMASK), UINT{MB_YESNO | MB_DEFBUTTON2});
  EXPECT_EQ(Diff(before, Dump()), std::vector<std::string>{});
  // Without an answer the default, No, is taken.
  Start();
  EXPECT_EQ(Diff(before, Dump()), std::vector<std::string>{});
}

TEST_F(Dialog, ABusyQueueStopsBeforeAnythingIsRemoved) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>("Office"), &h, nullptr));
  std::u16string name = u"letter";
  DOC_INFO_1W doc = {name.data(), nullptr, nullptr};
  ASSERT_NE(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  auto before = Dump();
  robot_.AnswerNextMessageBox(IDYES);
  Start();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{With(Text(IDS_CONFIRM), "Office"), Text(IDS_PRINTER_BUSY)}));
  EXPECT_EQ(Diff(before, Dump()), std::vector<std::string>{});
  EndDocPrinter(h);
  ClosePrinter(h);
}

TEST_F(Dialog, AProgramOutsideItsInstallFolderRemovesNothing) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  CreateDirectoryA("C:\\Temp", nullptr);
  ASSERT_TRUE(CopyFileA(kOwnPath, "C:\\Temp\\RV44UIS.exe", FALSE));
  uninstall::SetOwnPathForTesting("C:\\Temp\\RV44UIS.exe");
  auto before = Dump();
  robot_.AnswerNextMessageBox(IDYES);
  Start();
  EXPECT_EQ(Boxes(), std::vector<std::string>{Text(IDS_NOT_INSTALLED_HERE)});
  EXPECT_EQ(Diff(before, Dump()), std::vector<std::string>{});
}

// Started by its 8.3 path, the program still names the printer of its folder; Enter and Esc
// do not end the dialog while the removal runs; the end asks for the restart, and No leaves
// the Run value for the next logon.
TEST_F(Dialog, TheLastPrinterEndsWithTheRestartQuestion) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  uninstall::SetOwnPathForTesting("C:\\PROGRA~1\\Hadrel\\Office\\RV44UIS.exe");
  robot_.AnswerNextMessageBox(IDYES);
  robot_.AnswerNextMessageBox(IDNO);
  bool shown = false;
  robot_.OnNextDialog([&](win::test::Robot& r) {
    shown = true;
    HWND dlg = r.Window();
    char title[128] = {};
    GetWindowTextA(dlg, title, sizeof title);
    EXPECT_EQ(winplat::ToUtf8(winplat::AnsiToWide(title)), "Office" + Text(IDS_CAPTION_SUFFIX));
    r.PressEnter();
    r.PressEscape();
    SendMessageA(dlg, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(dlg));
    EXPECT_TRUE(IsWindowVisible(dlg));
    // Half way, for the picture: the worker's own messages follow and start the bar afresh.
    SendMessageA(dlg, uninstall::WM_UNINSTALLPROGRESS, uninstall::kProgressStart, 40);
    for (int i = 0; i < 25; ++i) SendMessageA(dlg, uninstall::WM_UNINSTALLPROGRESS, uninstall::kProgressStep, 0);
    EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_UNINSTALL_PROGRESS, PBM_GETPOS, 0, 0), 50);
    winplat::user::testing::Image image;
    ASSERT_TRUE(r.Render(&image));
    WritePng(image, "uninstall_progress.png");
    RECT client, units = {0, 0, 214, 33};
    GetClientRect(dlg, &client);
    MapDialogRect(dlg, &units);
    EXPECT_EQ(client.right, units.right);
    EXPECT_EQ(client.bottom, units.bottom);
  });
  Start();
  EXPECT_TRUE(shown);
  auto boxes = robot_.MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(winplat::ToUtf8(boxes[0].text), With(Text(IDS_CONFIRM), "Office"));
  EXPECT_EQ(winplat::ToUtf8(boxes[1].text), Text(IDS_RESTART));
  EXPECT_EQ(boxes[1].type & MB_TYPEMASK, UINT{MB_YESNO});
  EXPECT_EQ(winplat::ToUtf8(boxes[1].caption), "Office" + Text(IDS_CAPTION_SUFFIX));
  for (auto [box, file] : {std::pair{&boxes[0], "uninstall_confirm.png"}, {&boxes[1], "uninstall_restart.png"}}) {
    winplat::user::testing::Image image;
    ASSERT_TRUE(winplat::user::testing::RenderMessageBox(*box, &image));
    WritePng(image, file);
  }
  EXPECT_FALSE(winplat::session::PendingShutdown());
  EXPECT_TRUE(uninstall::RunKeyEntry(uninstall::kRunQuery));
  EXPECT_FALSE(Exists("C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\RV442pi.dll"));
}

// With another printer of the model left there is nothing to restart for.
TEST_F(Dialog, OneOfTwoPrintersEndsWithTheSuccessMessage) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  ASSERT_TRUE(AddModelPrinter("Front Desk", "LPT2:"));
  robot_.AnswerNextMessageBox(IDYES);
  Start();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{With(Text(IDS_CONFIRM), "Office"), With(Text(IDS_SUCCESS), "Office")}));
  EXPECT_FALSE(uninstall::RunKeyEntry(uninstall::kRunQuery));
  EXPECT_FALSE(uninstall::ModelPrinterExists(uninstall::kModelDriver, "Office"));
  // This machine has no rundll32: SelfErase is not even written out.
  EXPECT_FALSE(Exists("C:\\Program Files\\Hadrel\\SelfErase.dll"));
}

TEST_F(Dialog, YesToTheRestartAsksWindowsForIt) {
  ASSERT_TRUE(Install("Office", "LPT1:"));
  robot_.AnswerNextMessageBox(IDYES);
  robot_.AnswerNextMessageBox(IDYES);
  Start();
  auto request = winplat::session::PendingShutdown();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->flags, UINT{EWX_REBOOT | EWX_FORCE});
  EXPECT_TRUE(uninstall::RunKeyEntry(uninstall::kRunQuery));
}

}  // namespace
}  // namespace uninstalltest
