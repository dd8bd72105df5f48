// The installer's wizard as a user goes through it, driven by the test robot on a machine of
// each version: every page, the progress page with the install thread, the USB wait, and
// cancelling at each step. The machine at the end is compared with the headless install's.
#include "install_dump.h"
#include "wizard_robot.h"
#include "machine_fixture.h"

#include <install_app.h>
#include <install_paths.h>
#include <install_worker.h>
#include <start_up.h>
#include <package_layout.h>
#include <previous_model.h>
#include <register_printer.h>
#include <resource_ids.h>
#include <system_settings.h>
#include <wizard_page.h>

#include <rvpng/png_writer.h>
#include <win/test_robot.h>
#include <win/windows.h>
#include <winplat/shell/network_testing.h>
#include <winplat/process/security_testing.h>
#include <winplat/shell/shell_services.h>
#include <winplat/shell/shell_session.h>
#include <winplat/spooler/spooler_testing.h>
#include <winplat/text/text.h>
#include <winplat/user/user_testing.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The pages' framework application, as the installer program has one.
CWinApp theApp("Install");

using win::test::Robot;

using installtest::AwaitOutcome;
using installtest::Text;

bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

void WritePng(HWND window, const std::string& name) {
  installtest::WritePng(window, (rvtest::BuildDir() / "wizard" / name).string());
}

class Wizard : public rvtest::MachineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string Os() const override { return GetParam(); }
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOWNORMAL);
    std::error_code ignored;
    std::filesystem::create_directories(rvtest::BuildDir() / "wizard", ignored);
    std::string error;
    ASSERT_TRUE(rvinstall::LayOutPackage(rvtest::BuildDir() / "package", u"C:\\CD", &error)) << error;
    install::SetSourceFolder("C:\\CD");
    installtest::ResetWizardChoices();
    ended_.reset();
    install::SetInstallerEnd([this](UINT status) { ended_ = status; });
    winplat::user::testing::ClearRecords();
  }
  void TearDown() override {
    install::SetInstallerEnd(nullptr);
    rvtest::MachineTest::TearDown();
  }
  static void Page(std::function<void(Robot&)> script) { installtest::Page(std::move(script)); }
  // The pages up to the connection page with a name, no default and no share.
  static void NameAndShare(const std::string& name, bool makeDefault = false) {
    Page([](Robot& r) { EXPECT_TRUE(r.Click(IDC_WELCOME_NEXT)); });
    Page([name, makeDefault](Robot& r) {
      SetDlgItemTextA(r.Window(), IDC_NAME_EDIT, name.c_str());
      if (!makeDefault) {
        EXPECT_TRUE(r.Click(IDC_NAME_DEFAULT));
      }
      EXPECT_TRUE(r.Click(IDC_NAME_NEXT));
    });
    Page([](Robot& r) { EXPECT_TRUE(r.Click(IDC_SHARE_NEXT)); });
  }
  // From the sharing page on: not shared, the parallel cable, then Close at the end; the
  // progress page's outcome text goes to *outcome.
  static void NotSharedOnLpt1(std::string* outcome) {
    Page([](Robot& r) { EXPECT_TRUE(r.Click(IDC_SHARE_NEXT)); });
    Page([](Robot& r) {
      EXPECT_TRUE(r.Click(IDC_CONNECTION_PARALLEL));
      EXPECT_TRUE(r.Click(IDC_CONNECTION_NEXT));
    });
    Page([outcome](Robot& r) {
      *outcome = AwaitOutcome(r);
      EXPECT_TRUE(r.Click(IDC_PROGRESS_CANCEL));
    });
  }
  std::optional<UINT> ended_;
};

// Parallel cable through every page; the machine then equals the headless install's.
TEST_P(Wizard, AParallelInstallThroughEveryPageLeavesTheHeadlessInstallsMachine) {
  const std::string os = GetParam();
  Page([&](Robot& r) {
    EXPECT_EQ(Text(r.Window(), IDC_WELCOME_TEXT), "Exit all the other programs before continue this setup wizard.");
    EXPECT_FALSE(Visible(r.Window(), IDC_WELCOME_LIST));
    EXPECT_FALSE(Visible(r.Window(), IDC_WELCOME_CONTINUE));
    EXPECT_EQ(Text(r.Window(), IDC_WELCOME_NEXT), "Next(&N)");
    WritePng(r.Window(), "welcome-" + os + ".png");
    EXPECT_TRUE(r.Click(IDC_WELCOME_NEXT));
  });
  Page([&](Robot& r) {
    EXPECT_EQ(Text(r.Window(), IDC_NAME_EDIT), "Hadrel RV4400");
    EXPECT_EQ(IsDlgButtonChecked(r.Window(), IDC_NAME_DEFAULT), static_cast<UINT>(BST_CHECKED));
    SetDlgItemTextA(r.Window(), IDC_NAME_EDIT, "Office");
    EXPECT_TRUE(r.Click(IDC_NAME_DEFAULT));
    WritePng(r.Window(), "printer-name-" + os + ".png");
    EXPECT_TRUE(r.Click(IDC_NAME_NEXT));
  });
  Page([&](Robot& r) {
    EXPECT_FALSE(Enabled(r.Window(), IDC_SHARE_NAME));
    WritePng(r.Window(), "share-" + os + ".png");
    EXPECT_TRUE(r.Click(IDC_SHARE_NEXT));
  });
  Page([&](Robot& r) {
    EXPECT_EQ(IsDlgButtonChecked(r.Window(), IDC_CONNECTION_PARALLEL), static_cast<UINT>(os == "nt4" ? BST_CHECKED : BST_UNCHECKED));
    EXPECT_EQ(Enabled(r.Window(), IDC_CONNECTION_USB), os != "nt4");
    EXPECT_TRUE(r.Click(IDC_CONNECTION_PARALLEL));
    WritePng(r.Window(), "connection-" + os + ".png");
    EXPECT_TRUE(r.Click(IDC_CONNECTION_NEXT));
  });
  std::string outcome;
  Page([&](Robot& r) {
    if (os == "xp") {
      // The page while it copies: the status, the file just copied and the bar. One message
      // at a time, so that a thread that ran ahead to its end does not go past the copying
      // in one pump.
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (Text(r.Window(), IDC_PROGRESS_FILE).empty() && std::chrono::steady_clock::now() < until) {
        MSG m;
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          continue;
        }
        HWND top = m.hwnd ? GetAncestor(m.hwnd, GA_ROOT) : nullptr;
        if (top && IsDialogMessageW(top, &m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
      EXPECT_EQ(Text(r.Window(), IDC_PROGRESS_STATUS), "Copying files...");
      WritePng(r.Window(), "progress-copying.png");
    }
    outcome = AwaitOutcome(r);
    EXPECT_FALSE(Visible(r.Window(), IDC_PROGRESS_BAR));
    if (os != "nt4") {
      EXPECT_EQ(SendDlgItemMessageA(r.Window(), IDC_PROGRESS_BAR, PBM_GETPOS, 0, 0), 100);
    }
    WritePng(r.Window(), "progress-end-" + os + ".png");
    EXPECT_TRUE(r.Click(IDC_PROGRESS_CANCEL));
  });
  install::RunWizard(false);
  EXPECT_EQ(winplat::user::testing::PendingModalScripts(), 0u);
  if (os == "nt4") {
    // No file set: the installation fails and Close ends the wizard normally.
    EXPECT_EQ(outcome, "Setup failed! Restart your computer and try to run the installation again.");
    EXPECT_FALSE(ended_);
    return;
  }
  EXPECT_EQ(outcome, "The installation has successfully installedOffice");
  EXPECT_EQ(ended_, 1u);  // Close after a success ends the installer at once
  std::string dump = installtest::InstalledMachineDump();
  EXPECT_EQ(dump, installtest::GoldenInstallDump(os, dump)) << "the wizard left another machine than the install thread";
}

// The arrival during the USB wait: the printer Plug and Play adds gets the name, the default
// and the share, and the wizard goes on to the end.
TEST_P(Wizard, AUsbInstallWaitsForThePrinterAndGivesItTheChosenName) {
  if (install::GetOsClass() != 3) GTEST_SKIP() << "the USB run is shown on 2000/XP";
  Page([](Robot& r) { EXPECT_TRUE(r.Click(IDC_WELCOME_NEXT)); });
  Page([](Robot& r) {
    SetDlgItemTextA(r.Window(), IDC_NAME_EDIT, "Office");
    EXPECT_TRUE(r.Click(IDC_NAME_NEXT));
  });
  Page([](Robot& r) {
    EXPECT_TRUE(r.Click(IDC_SHARE_SHARED_AS));
    EXPECT_EQ(Text(r.Window(), IDC_SHARE_NAME), "HadrelRV");
    EXPECT_TRUE(r.Click(IDC_SHARE_NEXT));
  });
  Page([](Robot& r) {
    EXPECT_TRUE(r.Click(IDC_CONNECTION_USB));
    EXPECT_TRUE(r.Click(IDC_CONNECTION_NEXT));
  });
  std::string outcome, status;
  Page([&](Robot& r) {
    outcome = AwaitOutcome(r);
    status = Text(r.Window(), IDC_PROGRESS_STATUS);
    EXPECT_TRUE(r.Click(IDC_PROGRESS_CANCEL));
  });
  Page([](Robot& r) {
    EXPECT_FALSE(Enabled(r.Window(), IDC_USB_NEXT));
    WritePng(r.Window(), "usb-wait.png");
    std::u16string added;
    std::string error;
    ASSERT_TRUE(winplat::spooler::ConnectUsbPrinter(&added, &error)) << error;
  });
  install::RunWizard(false);
  EXPECT_EQ(outcome, "The installation has successfully installedOffice");
  EXPECT_EQ(status, "Installation finished!");
  EXPECT_TRUE(install::ModelPrinterNamed("Hadrel RV4400", "Office"));
  EXPECT_TRUE(install::ShareNameExists("HadrelRV"));
  char name[64] = {};
  DWORD size = sizeof name;
  ASSERT_TRUE(GetDefaultPrinterA(name, &size));
  EXPECT_STREQ(name, "Office");
}

// Cancel in the USB wait, answered Yes: the installation fails, and a printer plugged in
// afterwards keeps the name Plug and Play gave it.
TEST_P(Wizard, ACancelledUsbWaitFailsAndLeavesALaterPrinterAlone) {
  if (install::GetOsClass() != 3) GTEST_SKIP() << "the USB run is shown on 2000/XP";
  NameAndShare("Office");
  Page([](Robot& r) {
    EXPECT_TRUE(r.Click(IDC_CONNECTION_USB));
    EXPECT_TRUE(r.Click(IDC_CONNECTION_NEXT));
  });
  std::string outcome;
  Page([&](Robot& r) {
    outcome = AwaitOutcome(r);
    EXPECT_FALSE(Visible(r.Window(), IDC_PROGRESS_STATUS));
    WritePng(r.Window(), "progress-failed.png");
    EXPECT_TRUE(r.Click(IDC_PROGRESS_CANCEL));
  });
  Page([](Robot& r) {
    r.AnswerNextMessageBox(IDNO);  // the dialog keeps waiting
    EXPECT_TRUE(r.Click(IDC_USB_CANCEL));
    EXPECT_TRUE(IsWindowVisible(r.Window()));
    r.AnswerNextMessageBox(IDYES);
    EXPECT_TRUE(r.Click(IDC_USB_CANCEL));
  });
  install::RunWizard(false);
  EXPECT_EQ(outcome, "Setup failed! Restart your computer and try to run the installation again.");
  EXPECT_FALSE(ended_);  // Close after a failure ends the wizard, not the process
  std::u16string added;
  std::string error;
  ASSERT_TRUE(winplat::spooler::ConnectUsbPrinter(&added, &error)) << error;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(install::ModelPrinterNamed("Hadrel RV4400", "Office"));
  EXPECT_TRUE(install::ModelPrinterNamed("Hadrel RV4400", "Hadrel RV4400"));
}

// Cancel on the progress page, answered No: the thread goes on from its checkpoint and the
// installation ends normally. Enter (which presses the focused Cancel button) and Esc ask as
// Cancel does and do not end the page meanwhile.
TEST_P(Wizard, CancelAnsweredNoOnTheProgressPageLetsTheInstallationFinish) {
  if (install::GetOsClass() != 3) GTEST_SKIP() << "shown on 2000/XP";
  NameAndShare("Office");
  Page([](Robot& r) {
    EXPECT_TRUE(r.Click(IDC_CONNECTION_PARALLEL));
    EXPECT_TRUE(r.Click(IDC_CONNECTION_NEXT));
  });
  std::string outcome;
  Page([&](Robot& r) {
    for (int i = 0; i < 3; ++i) r.AnswerNextMessageBox(IDNO);
    EXPECT_TRUE(r.PressEnter());
    EXPECT_TRUE(r.PressEscape());
    EXPECT_TRUE(r.Click(IDC_PROGRESS_CANCEL));
    EXPECT_TRUE(IsWindowVisible(r.Window()));
    outcome = AwaitOutcome(r);
    EXPECT_TRUE(r.Click(IDC_PROGRESS_CANCEL));
  });
  install::RunWizard(false);
  EXPECT_EQ(outcome, "The installation has successfully installedOffice");
  size_t asked = 0;
  for (auto& box : winplat::user::testing::MessageBoxes())
    asked += box.text == u"Are you sure you want to cancel the installation?";
  EXPECT_EQ(asked, 3u);
}

// Cancel at each page before the progress page, answered Yes: the installer ends with status
// 1 and the machine is as it was.
TEST_P(Wizard, CancelAtEveryPageEndsTheInstallerAndChangesNothing) {
  struct Case {
    const char* page;
    int pagesBefore;  // pages passed with Next before the one cancelled
    int cancel;
  };
  const Case cases[] = {
      {"welcome", 0, IDC_WELCOME_CANCEL},
      {"printer name", 1, IDC_NAME_CANCEL},
      {"sharing", 2, IDC_SHARE_CANCEL},
      {"connection", 3, IDC_CONNECTION_CANCEL},
  };
  const int next[] = {IDC_WELCOME_NEXT, IDC_NAME_NEXT, IDC_SHARE_NEXT};
  const std::string before = installtest::InstalledMachineDump();
  for (auto& c : cases) {
    ended_.reset();
    for (int i = 0; i < c.pagesBefore; ++i) Page([id = next[i]](Robot& r) { EXPECT_TRUE(r.Click(id)); });
    Page([&](Robot& r) {
      r.AnswerNextMessageBox(IDNO);
      EXPECT_TRUE(r.Click(c.cancel));
      EXPECT_TRUE(IsWindowVisible(r.Window())) << c.page << ": No keeps the page";
      r.AnswerNextMessageBox(IDYES);
      EXPECT_TRUE(r.Click(c.cancel));
    });
    install::RunWizard(false);
    EXPECT_EQ(ended_, 1u) << c.page;
    EXPECT_EQ(installtest::InstalledMachineDump(), before) << c.page;
  }
}

// The name of another driver's printer is taken as well: the page asks before it goes on,
// and the printer the user agreed to replace gives way to the new one.
TEST_P(Wizard, ANameAnotherDriversPrinterHasIsAskedAboutAndReplaced) {
  if (install::GetOsClass() != 3) GTEST_SKIP() << "shown on 2000/XP";
  std::string error;
  ASSERT_TRUE(rvinstall::InstallPreviousModel(&error)) << error;
  ASSERT_TRUE(install::RenameModelPrinter(rvinstall::kPreviousModelName, "Office"));
  Page([](Robot& r) { EXPECT_TRUE(r.Click(IDC_WELCOME_NEXT)); });
  Page([](Robot& r) {
    SetDlgItemTextA(r.Window(), IDC_NAME_EDIT, "office");
    r.AnswerNextMessageBox(IDNO);
    EXPECT_TRUE(r.Click(IDC_NAME_NEXT));
    ASSERT_FALSE(winplat::user::testing::MessageBoxes().empty());
    EXPECT_EQ(winplat::user::testing::MessageBoxes().back().text,
              u"A printer with this same name already exists, are you sure you want to replace it? ");
    EXPECT_EQ(Text(r.Window(), IDC_NAME_EDIT), "");
    SetDlgItemTextA(r.Window(), IDC_NAME_EDIT, "Office");
    r.AnswerNextMessageBox(IDYES);
    EXPECT_TRUE(r.Click(IDC_NAME_NEXT));
  });
  std::string outcome;
  NotSharedOnLpt1(&outcome);
  install::RunWizard(false);
  EXPECT_EQ(outcome, "The installation has successfully installedOffice");
  EXPECT_TRUE(install::ModelPrinterNamed("Hadrel RV4400", "Office"));
  EXPECT_FALSE(install::ModelPrinterNamed(rvinstall::kPreviousModelName, "Office"));
}

// Minimised, a page paints the application's icon centred in its client area, over the
// erased background, instead of its controls' background.
TEST_P(Wizard, AMinimisedPagePaintsItsIcon) {
  if (install::GetOsClass() != 3) GTEST_SKIP() << "shown on 2000/XP";
  Page([](Robot& r) {
    HWND page = r.Window();
    winplat::user::testing::Image shown, minimised;
    ASSERT_TRUE(winplat::user::testing::RenderWindow(page, &shown));
    ShowWindow(page, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(page));
    InvalidateRect(page, nullptr, TRUE);
    ASSERT_TRUE(winplat::user::testing::RenderWindow(page, &minimised));
    WritePng(page, "welcome-minimised.png");
    // The icon's square at the client area's centre, in the window's picture.
    RECT window = {}, client = {};
    GetWindowRect(page, &window);
    GetClientRect(page, &client);
    POINT origin = {0, 0};
    ClientToScreen(page, &origin);
    int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    int left = origin.x - window.left + (client.right - cx + 1) / 2, top = origin.y - window.top + (client.bottom - cy + 1) / 2;
    size_t changed = 0;
    for (int y = top; y < top + cy; ++y)
      for (int x = left; x < left + cx; ++x) {
        size_t at = static_cast<size_t>(y) * static_cast<size_t>(shown.width) + static_cast<size_t>(x);
        changed += shown.pixels[at] != minimised.pixels[at];
      }
    EXPECT_GT(changed, static_cast<size_t>(cx * cy / 4)) << "no icon where the minimised page paints it";
    ShowWindow(page, SW_RESTORE);
    r.AnswerNextMessageBox(IDYES);
    EXPECT_TRUE(r.Click(IDC_WELCOME_CANCEL));
  });
  install::RunWizard(false);
}

// A machine with the model installed: the welcome page lists its printers and offers the
// upgrade restart; the restart stops the Spooler for the reboot, and a refused reboot puts
// everything back and says so.
class InstalledWizard : public Wizard {
 protected:
  void SetUp() override {
    Wizard::SetUp();
    auto& w = install::Wizard();
    w.printerName = "Office";
    w.connection = 1;
    w.portName = "LPT1:";
    w.makeDefault = false;
    install::InstallJob job;
    job.osClass = install::GetOsClass();
    ASSERT_EQ(install::InstallWorker(&job), 1u);
    // A new run of the installer starts from the wizard's first choices.
    w.printerName.clear();
    w.makeDefault = true;
    w.connection = 0;
    w.portName.clear();
  }
  static bool MonitorKey() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Print\\Monitors\\Hadrel RV4400 Language Monitor",
                      0, KEY_READ, &key) != ERROR_SUCCESS)
      return false;
    RegCloseKey(key);
    return true;
  }
  static bool RestartValue() { return installtest::RestartValueSet(); }
  static DWORD SpoolerStartType() {
    SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE spooler = OpenServiceA(scm, "Spooler", SERVICE_ALL_ACCESS);
    DWORD needed = 0;
    QueryServiceConfigA(spooler, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
    DWORD type = needed && QueryServiceConfigA(spooler, config, needed, &needed) ? config->dwStartType : 0;
    CloseServiceHandle(spooler);
    CloseServiceHandle(scm);
    return type;
  }
};

TEST_P(InstalledWizard, TheWelcomePageListsThePrintersAndRestartsOnlyWhenAsked) {
  if (install::GetOsClass() != 3) GTEST_SKIP() << "shown on 2000/XP";
  Page([](Robot& r) {
    EXPECT_TRUE(Visible(r.Window(), IDC_WELCOME_LIST));
    EXPECT_TRUE(Visible(r.Window(), IDC_WELCOME_CONTINUE));
    EXPECT_EQ(Text(r.Window(), IDC_WELCOME_NEXT), "Restart");
    EXPECT_EQ(Text(r.Window(), IDC_WELCOME_CANCEL), "Close");
    EXPECT_EQ(Text(r.Window(), IDC_WELCOME_TEXT), "Hadrel RV4400 has been installed.");
    HWND list = GetDlgItem(r.Window(), IDC_WELCOME_LIST);
    ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1);
    char text[64] = {};
    LVITEMA item{};
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, "Office");
    item.iSubItem = 1;
    SendMessageA(list, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, "LPT1:");
    EXPECT_EQ(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_GRIDLINES);
    WritePng(r.Window(), "welcome-installed.png");
    // Enter presses Restart: the computer restarts only after a Yes.
    r.AnswerNextMessageBox(IDNO);
    EXPECT_TRUE(r.PressEnter());
    EXPECT_FALSE(winplat::session::PendingShutdown());
    EXPECT_TRUE(winplat::services::IsRunning(u"Spooler"));
    // A refused reboot: the Spooler, its start type, the monitor key and the Run value are
    // as they were, and the user is told.
    winplat::security_testing::SetResult("AdjustTokenPrivileges", TRUE, ERROR_NOT_ALL_ASSIGNED);
    r.AnswerNextMessageBox(IDYES);
    EXPECT_TRUE(r.Click(IDC_WELCOME_NEXT));
    EXPECT_FALSE(winplat::session::PendingShutdown());
    EXPECT_EQ(SpoolerStartType(), static_cast<DWORD>(SERVICE_AUTO_START));
    EXPECT_TRUE(winplat::services::IsRunning(u"Spooler")) << "the Spooler must run again";
    EXPECT_TRUE(MonitorKey());
    EXPECT_FALSE(RestartValue());
    auto boxes = winplat::user::testing::MessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, u"The computer could not be restarted. The print spooler has been set back as it was.");
    // Allowed: stopped for the reboot, demand start, no monitor key, the Run value set.
    winplat::security_testing::Reset();
    r.AnswerNextMessageBox(IDYES);
    EXPECT_TRUE(r.Click(IDC_WELCOME_NEXT));
    auto shutdown = winplat::session::PendingShutdown();
    ASSERT_TRUE(shutdown);
    EXPECT_EQ(shutdown->flags & EWX_REBOOT, static_cast<UINT>(EWX_REBOOT));
    EXPECT_EQ(SpoolerStartType(), static_cast<DWORD>(SERVICE_DEMAND_START));
    EXPECT_FALSE(MonitorKey());
    EXPECT_TRUE(RestartValue());
    EXPECT_TRUE(r.Click(IDC_WELCOME_CANCEL));  // Close ends the wizard
  });
  install::RunWizard(false);
  EXPECT_FALSE(ended_);
}

// The name of an existing printer of the model: No empties the name, Yes replaces the printer
// only when the installation starts, so a cancel before that keeps it.
TEST_P(InstalledWizard, AReplacedPrinterIsDeletedOnlyWhenTheInstallationStarts) {
  if (install::GetOsClass() != 3) GTEST_SKIP() << "shown on 2000/XP";
  Page([](Robot& r) { EXPECT_TRUE(r.Click(IDC_WELCOME_CONTINUE)); });
  Page([](Robot& r) {
    SetDlgItemTextA(r.Window(), IDC_NAME_EDIT, "");
    EXPECT_TRUE(r.Click(IDC_NAME_NEXT));
    EXPECT_EQ(winplat::user::testing::MessageBoxes().back().text, u"The printer name can not be blank.");
    for (const char* bad : {"..", "a\\b", "c:", "x/y"}) {
      SetDlgItemTextA(r.Window(), IDC_NAME_EDIT, bad);
      EXPECT_TRUE(r.Click(IDC_NAME_NEXT));
      EXPECT_EQ(winplat::user::testing::MessageBoxes().back().text, u"The printer name is not valid.") << bad;
    }
    SetDlgItemTextA(r.Window(), IDC_NAME_EDIT, "office");  // the spooler's names ignore case
    r.AnswerNextMessageBox(IDNO);
    EXPECT_TRUE(r.Click(IDC_NAME_NEXT));
    EXPECT_EQ(Text(r.Window(), IDC_NAME_EDIT), "");
    SetDlgItemTextA(r.Window(), IDC_NAME_EDIT, "Office");
    r.AnswerNextMessageBox(IDYES);
    EXPECT_TRUE(r.Click(IDC_NAME_NEXT));
  });
  Page([](Robot& r) {
    EXPECT_TRUE(install::ModelPrinterNamed("Hadrel RV4400", "Office"));
    EXPECT_TRUE(r.Click(IDC_SHARE_SHARED_AS));
    SetDlgItemTextA(r.Window(), IDC_SHARE_NAME, "");
    EXPECT_TRUE(r.Click(IDC_SHARE_NEXT));
    EXPECT_EQ(winplat::user::testing::MessageBoxes().back().text, u"The share name can not be blank.");
    // A share name a local printer uses already is refused and emptied, whatever its case.
    ASSERT_TRUE(install::ShareModelPrinter("Office", "Laser", install::GetOsClass()));
    for (const char* taken : {"Laser", "LASER"}) {
      winplat::user::testing::ClearRecords();
      SetDlgItemTextA(r.Window(), IDC_SHARE_NAME, taken);
      EXPECT_TRUE(r.Click(IDC_SHARE_NEXT));
      auto boxes = winplat::user::testing::MessageBoxes();
      ASSERT_EQ(boxes.size(), 1u) << taken;
      EXPECT_EQ(boxes[0].text, u"Share name already exists.") << taken;
      EXPECT_EQ(boxes[0].caption, u"Share name error") << taken;
      EXPECT_EQ(Text(r.Window(), IDC_SHARE_NAME), "") << taken;
      EXPECT_TRUE(IsWindowVisible(r.Window())) << taken;
    }
    EXPECT_TRUE(r.Click(IDC_SHARE_SHARED_AS));
    EXPECT_EQ(Text(r.Window(), IDC_SHARE_NAME), "HadrelRV");
    r.AnswerNextMessageBox(IDYES);
    EXPECT_TRUE(r.Click(IDC_SHARE_CANCEL));
  });
  install::RunWizard(false);
  EXPECT_EQ(ended_, 1u);
  EXPECT_TRUE(install::ModelPrinterNamed("Hadrel RV4400", "Office")) << "cancelled before the installation started";
}

// Continue on the welcome page installs another printer of the installed model.
TEST_P(InstalledWizard, ContinueInstallsASecondPrinterOfTheModel) {
  Page([](Robot& r) { EXPECT_TRUE(r.Click(IDC_WELCOME_CONTINUE)); });
  Page([](Robot& r) {
    SetDlgItemTextA(r.Window(), IDC_NAME_EDIT, "Hall");
    EXPECT_TRUE(r.Click(IDC_NAME_NEXT));
  });
  std::string outcome;
  NotSharedOnLpt1(&outcome);
  install::RunWizard(false);
  EXPECT_EQ(outcome, "The installation has successfully installedHall");
  EXPECT_TRUE(install::ModelPrinterNamed("Hadrel RV4400", "Office"));
  EXPECT_TRUE(install::ModelPrinterNamed("Hadrel RV4400", "Hall"));
  char name[64] = {};
  DWORD size = sizeof name;
  ASSERT_TRUE(GetDefaultPrinterA(name, &size));
  EXPECT_STREQ(name, "Hall");
}

// The upgrade: Restart stops the Spooler for the reboot; after the reboot start-up resumes at
// the printer-name page, the Spooler runs again and the printer is installed anew.
TEST_P(InstalledWizard, TheUpgradeRestartsAndResumesAfterTheReboot) {
  Page([](Robot& r) {
    r.AnswerNextMessageBox(IDYES);
    EXPECT_TRUE(r.Click(IDC_WELCOME_NEXT));
    EXPECT_TRUE(r.Click(IDC_WELCOME_CANCEL));  // the reboot would have ended the program here
  });
  install::RunWizard(false);
  ASSERT_TRUE(winplat::session::PendingShutdown());
  winplat::session::Boot();
  EXPECT_EQ(SpoolerStartType(), static_cast<DWORD>(SERVICE_DEMAND_START));
  EXPECT_FALSE(winplat::services::IsRunning(u"Spooler")) << "the Spooler ran after the reboot";

  bool resumed = false;
  Page([&](Robot& r) {
    resumed = GetDlgItem(r.Window(), IDC_NAME_EDIT) != nullptr;
    EXPECT_TRUE(winplat::services::IsRunning(u"Spooler")) << "start-up starts the Spooler before the page";
    SetDlgItemTextA(r.Window(), IDC_NAME_EDIT, "Office");
    r.AnswerNextMessageBox(IDYES);  // replace the printer of that name
    EXPECT_TRUE(r.Click(IDC_NAME_NEXT));
  });
  std::string outcome;
  NotSharedOnLpt1(&outcome);
  EXPECT_FALSE(install::StartUp(theApp, install::RunWizard));
  EXPECT_TRUE(resumed);
  EXPECT_EQ(outcome, "The installation has successfully installedOffice");
  EXPECT_EQ(SpoolerStartType(), static_cast<DWORD>(SERVICE_AUTO_START));
  EXPECT_TRUE(MonitorKey());
  EXPECT_FALSE(RestartValue());
  EXPECT_TRUE(install::ModelPrinterNamed("Hadrel RV4400", "Office"));
}

INSTANTIATE_TEST_SUITE_P(Versions, InstalledWizard, ::testing::Values("xp"),
                         [](const auto& info) { return std::string("os") + info.param; });

// Back from each page shows the previous one, made anew from the choices so far; the network
// path page checks its path and its Browse lists the printers the network shares.
TEST_P(Wizard, BackReturnsToThePreviousPageAndTheNetworkPathIsChecked) {
  if (install::GetOsClass() != 3) GTEST_SKIP() << "shown on 2000/XP";
  winplat::network_testing::AddResource({u"\\\\server\\laser", RESOURCETYPE_PRINT, u""});
  NameAndShare("Office");
  Page([](Robot& r) {
    EXPECT_TRUE(r.Click(IDC_CONNECTION_REMOTE));
    EXPECT_TRUE(r.Click(IDC_CONNECTION_NEXT));
  });
  Page([](Robot& r) {
    WritePng(r.Window(), "network-path.png");
    // \srv\lp passes the check, but no printer answers there.
    for (const char* bad : {"", "\\\\srv", "\\\\srv\\lp\\x", "\\srv\\lp", "\\\\nobody\\lp"}) {
      SetDlgItemTextA(r.Window(), IDC_PATH_EDIT, bad);
      EXPECT_TRUE(r.Click(IDC_PATH_NEXT));
      EXPECT_EQ(winplat::user::testing::MessageBoxes().back().text, u"Can not connect to the network path.") << bad;
    }
    SetDlgItemTextA(r.Window(), IDC_PATH_EDIT, "\\\\srv\\lp");
    EXPECT_TRUE(r.Click(IDC_PATH_BROWSE));
    EXPECT_EQ(Text(r.Window(), IDC_PATH_EDIT), "\\\\srv\\lp");
    EXPECT_TRUE(r.Click(IDC_PATH_BACK));
  });
  // The browser lists the network's printers; the one picked has no path, so the text stays.
  Page([](Robot& browse) {
    char caption[64] = {};
    GetWindowTextA(browse.Window(), caption, sizeof caption);
    EXPECT_STREQ(caption, "View the printers.");
    WritePng(browse.Window(), "browse-printer.png");
    EXPECT_TRUE(browse.Select(0x3741, u"\\\\server\\laser"));
    EXPECT_TRUE(browse.Click(IDOK));
  });
  Page([](Robot& r) {
    EXPECT_EQ(IsDlgButtonChecked(r.Window(), IDC_CONNECTION_REMOTE), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(r.Click(IDC_CONNECTION_BACK));
  });
  Page([](Robot& r) { EXPECT_TRUE(r.Click(IDC_SHARE_BACK)); });
  Page([](Robot& r) {
    EXPECT_EQ(Text(r.Window(), IDC_NAME_EDIT), "Office");
    EXPECT_EQ(IsDlgButtonChecked(r.Window(), IDC_NAME_DEFAULT), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_TRUE(r.Click(IDC_NAME_BACK));
  });
  Page([](Robot& r) {
    r.AnswerNextMessageBox(IDYES);
    EXPECT_TRUE(r.Click(IDC_WELCOME_CANCEL));
  });
  install::RunWizard(false);
  EXPECT_EQ(ended_, 1u);
  EXPECT_EQ(winplat::user::testing::PendingModalScripts(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Versions, Wizard, ::testing::Values("98", "nt4", "xp", "vista"),
                         [](const auto& info) { return std::string("os") + info.param; });

}  // namespace
