// The installer's wizard as a user goes through it, driven by the test robot on a machine of
// each version: every page, the progress page with the install thread, the USB wait, and
// cancelling at each step. The machine at the end is compared with the headless install's.
#include "install_dump.h"
#include "machine_fixture.h"

#include <install_app.h>
#include <install_paths.h>
#include <install_worker.h>
#include <package_layout.h>
#include <png_writer.h>
#include <register_printer.h>
#include <resource_ids.h>
#include <system_settings.h>
#include <wizard_page.h>

#include <win/test_robot.h>
#include <win/windows.h>
#include <winplat/security_testing.h>
#include <winplat/shell_session.h>
#include <winplat/spooler_testing.h>
#include <winplat/user_testing.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using win::test::Robot;

std::string Text(HWND dialog, int id) {
  char text[512] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

void WritePng(HWND window, const std::string& name) {
  winplat::user::testing::Image image;
  ASSERT_TRUE(winplat::user::testing::RenderWindow(window, &image));
  enginetest::WriteRgbPng((rvtest::BuildDir() / "wizard" / name).string(), static_cast<uint32_t>(image.width),
                          static_cast<uint32_t>(image.height), image.pixels);
}

class Wizard : public rvtest::MachineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string Os() const override { return GetParam(); }
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    std::error_code ignored;
    std::filesystem::create_directories(rvtest::BuildDir() / "wizard", ignored);
    std::string error;
    ASSERT_TRUE(rvinstall::LayOutPackage(rvtest::BuildDir() / "package", u"C:\\CD", &error)) << error;
    install::SetSourceFolder("C:\\CD");
    auto& w = install::Wizard();
    w.modelPrintersExist = false;
    w.printerName.clear();
    w.makeDefault = true;
    w.shared = false;
    w.shareName.clear();
    w.connection = 0;
    w.portName.clear();
    w.renameNeeded = false;
    w.replacePrinter = false;
    w.installSucceeded = false;
    ended_.reset();
    install::SetInstallerEnd([this](UINT status) { ended_ = status; });
    winplat::user::testing::ClearRecords();
  }
  void TearDown() override {
    install::SetInstallerEnd(nullptr);
    rvtest::MachineTest::TearDown();
  }
  static void Page(std::function<void(Robot&)> script) { Robot().OnNextDialog(std::move(script)); }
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
  // Lets the install thread run until the page shows its outcome; the page's texts then.
  static std::string AwaitOutcome(Robot& r) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Text(r.Window(), IDC_PROGRESS_CANCEL) != "Close" && std::chrono::steady_clock::now() < until) {
      r.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Text(r.Window(), IDC_PROGRESS_TEXT);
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
      // The page while it copies: the status, the file just copied and the bar.
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (Text(r.Window(), IDC_PROGRESS_FILE).empty() && std::chrono::steady_clock::now() < until) {
        r.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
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

INSTANTIATE_TEST_SUITE_P(Versions, Wizard, ::testing::Values("98", "nt4", "xp", "vista"),
                         [](const auto& info) { return std::string("os") + info.param; });

}  // namespace
