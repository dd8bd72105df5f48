// The package's whole life on a fresh machine of each Windows version, as a user meets it:
// the installer from the package folder through every wizard page (USB with the printer
// plugged in during the wait, then a second printer on the parallel cable); the document
// properties an application opens through the spooler, set on every page, and a document
// printed with them and decoded; a paper jam during a job, shown by the status monitor, and
// the job deleted from it; both printers removed by their uninstallers; the restart and the
// logon. The machine's dump then equals the fresh one but for what kLeftovers lists.
// Windows NT 4 and Me have no file set in the package: the installer refuses them and the
// machine stays as it was. Beside it, on XP: reinstallations after a removal whose restart was
// put off, and printer names whose characters end in the bytes of "\" and "|".
//
// The status monitor and the uninstaller run as processes of their own (life_status,
// life_uninstall), each with its resources, as on Windows. The pictures a person looks at go
// to RV_LIFE_PICTURES (default: lifecycle/<os> in the build folder).
#include "install_dump.h"
#include "machine_fixture.h"
#include "wizard_robot.h"

#include <devmode.h>
#include <install_app.h>
#include <install_paths.h>
#include <install_state.h>
#include <package_layout.h>
#include <register_printer.h>
#include <resource_ids.h>
#include <system_tools.h>
#include <wizard_page.h>

#include <rvjob/job_stream.h>
#include <rvjob/page_decoder.h>
#include <rvjob/page_files.h>
#include <rvpng/png_writer.h>
#include <win/test_robot.h>
#include <win/windows.h>
#include <winplat/machine/machine.h>
#include <winplat/files/host_files.h>
#include <winplat/files/pending_file_ops.h>
#include <winplat/shell/shell_session.h>
#include <winplat/spooler/spooler_testing.h>
#include <winplat/text/codepage.h>
#include <winplat/user/user_testing.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "sheet_model.h"

namespace {

CWinApp theApp("Install");

using installtest::AwaitOutcome;
using installtest::Page;
using installtest::Text;
using win::test::Robot;

// What stays on the machine after both uninstallations, with the reason: a line of the dump
// that the fresh machine's lacks must be one of these (the whole line, its start or its end).
enum Match { kWhole, kStart, kEnd };
struct Leftover {
  const char* line;
  Match match;
  const char* reason;
};
const Leftover kLeftovers[] = {
    {"C:\\Program Files\\Hadrel\\", kWhole, "SelfErase removes the printer's folder, not the maker's folder above it"},
    {"\"NextPrinterId\"=", kStart, "the spooler's counter of printer ids never goes back"},
    {"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments", kStart,
     "the spooler keeps the keys of an environment once a driver was added to it"},
    {"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers]", kWhole,
     "the spooler keeps its printers key once a printer was added"},
    {"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Forms]", kWhole,
     "the custom paper is a form of the spooler, which every printer may use: no uninstaller removes forms"},
    {"\"Slip 180 x 250\"=", kStart, "the custom paper's form (above)"},
    {"form Slip 180 x 250 ", kStart, "the custom paper's form (above), as the spooler lists it"},
    {"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\USB Monitor\\Ports]", kWhole,
     "the USB Monitor keeps its ports key once Plug and Play added a port to it"},
    {"\\win.ini", kEnd,
     "the default printer was kept in win.ini's [windows] section; the value went with the printer, the file stays"},
    // 95/98: the package brings the USB monitor, and it stays for every USB printer.
    {"C:\\WINDOWS\\SYSTEM\\USBMON.DLL", kWhole, "the USB monitor's library, which other USB printers use"},
    {"C:\\WINDOWS\\SYSTEM\\USBPRINT.SYS", kWhole, "the USB printing driver, with the USB monitor"},
    {"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\USB Monitor]", kWhole,
     "the USB monitor's registration, which other USB printers use"},
    {"\"Driver\"=\"usbmon.dll\"", kWhole, "the USB monitor's registration (above)"},
    {"monitor USB Monitor (usbmon.dll)", kWhole, "the USB monitor's registration (above), as the spooler lists it"},
};

const char* const kModel = "Hadrel RV4400";

// Controls of the property pages (the pages library's own ids).
constexpr int kPreset = 521, kPagesPerSheet = 243, kBorder = 252, kTextWatermark = 551, kWatermarkList = 173,
              kWatermarkNew = 176, kWatermarkText = 184;
constexpr int kCustomName = 260, kCustomWidth = 152, kCustomHeight = 153, kCustomSave = 261, kCustomPaper = 102,
              kPaperSource = 114;

class Lifecycle : public rvtest::MachineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string Os() const override { return GetParam(); }
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOWNORMAL);
    const char* given = std::getenv("RV_LIFE_PICTURES");
    pictures_ = given && *given ? std::filesystem::path(given) : rvtest::BuildDir() / "lifecycle" / Os();
    std::error_code ignored;
    std::filesystem::create_directories(pictures_, ignored);
    std::string error;
    ASSERT_TRUE(rvinstall::LayOutPackage(rvtest::BuildDir() / "package", u"C:\\CD", &error)) << error;
    ASSERT_TRUE(rundll32::InstallSystemTools(SYSTEM_TOOLS_DIR, &error)) << error;
    install::SetSourceFolder("C:\\CD");
    install::SetInstallerEnd([this](UINT status) { ended_ = status; });
    winplat::user::testing::ClearRecords();
  }
  void TearDown() override {
    install::SetInstallerEnd(nullptr);
    rvtest::MachineTest::TearDown();
  }
  std::string Picture(const std::string& name) const { return (pictures_ / name).string(); }
  std::string Env() const { return "RV_MACHINE=" + root_.string() + " "; }

  // One run of the installer as it starts from the package folder: the pages from the
  // welcome page on, the printer named `name` on `connection`. The progress page's outcome.
  std::string RunInstaller(const std::string& name, int connection, const std::string& prefix) {
    installtest::ResetWizardChoices();
    ended_.reset();
    const bool again = install::IsModelDriverInstalled(kModel) && !install::ModelPrinters(kModel).empty();
    Page([&](Robot& r) {
      installtest::WritePng(r.Window(), Picture(prefix + "1-welcome.png"));
      EXPECT_TRUE(r.Click(again ? IDC_WELCOME_CONTINUE : IDC_WELCOME_NEXT));
    });
    Page([&](Robot& r) {
      SetDlgItemTextA(r.Window(), IDC_NAME_EDIT, name.c_str());
      installtest::WritePng(r.Window(), Picture(prefix + "2-printer-name.png"));
      EXPECT_TRUE(r.Click(IDC_NAME_NEXT));
    });
    Page([&](Robot& r) {
      installtest::WritePng(r.Window(), Picture(prefix + "3-share.png"));
      EXPECT_TRUE(r.Click(IDC_SHARE_NEXT));
    });
    Page([&](Robot& r) {
      EXPECT_TRUE(r.Click(connection == 0 ? IDC_CONNECTION_USB : IDC_CONNECTION_PARALLEL));
      installtest::WritePng(r.Window(), Picture(prefix + "4-connection.png"));
      EXPECT_TRUE(r.Click(IDC_CONNECTION_NEXT));
    });
    std::string outcome;
    Page([&](Robot& r) {
      outcome = AwaitOutcome(r);
      installtest::WritePng(r.Window(), Picture(prefix + "6-progress-end.png"));
      EXPECT_TRUE(r.Click(IDC_PROGRESS_CANCEL));
    });
    if (connection == 0)
      Page([&](Robot& r) {
        // The wait asks for the cable; the printer arrives through Plug and Play.
        installtest::WritePng(r.Window(), Picture(prefix + "5-usb-wait.png"));
        std::u16string added;
        std::string error;
        ASSERT_TRUE(winplat::spooler::ConnectUsbPrinter(&added, &error)) << error;
      });
    install::RunWizard(false);
    EXPECT_EQ(winplat::user::testing::PendingModalScripts(), 0u);
    return outcome;
  }

  // The document properties the application opens through the spooler, set on every page by
  // the robot: the factory preset, a custom paper on the manual tray, 4 up with solid
  // borders, a new text watermark. Each page is pictured as set.
  std::vector<BYTE> ChooseSettings(const std::u16string& printer) {
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &h, nullptr));
    LPWSTR name = const_cast<LPWSTR>(printer.c_str());
    LONG size = DocumentPropertiesW(nullptr, h, name, nullptr, nullptr, 0);
    EXPECT_GT(size, 0);
    std::vector<BYTE> out(size > 0 ? static_cast<size_t>(size) : 0);
    auto sheetPicture = [&](Robot& sheet, const char* file) {
      winplat::user::testing::Image image;
      ASSERT_TRUE(sheet.Render(&image));
      rvpng::RgbImage png{static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height), image.pixels.data(),
                          static_cast<size_t>(image.width)};
      std::string error;
      EXPECT_TRUE(rvpng::Write(Picture(file), png, &error)) << error;
    };
    Robot robot;
    robot.OnNextDialog([&](Robot& sheet) {
      ASSERT_TRUE(sheet.SelectTab(0));
      EXPECT_TRUE(Robot(sheet.SheetPage()).Select(kPreset, u"厂家默认值"));
      sheetPicture(sheet, "p1-basic.png");
      ASSERT_TRUE(sheet.SelectTab(1));
      Robot paper(sheet.SheetPage());
      paper.OnNextDialog([&](Robot& dialog) {
        SetDlgItemTextW(dialog.Window(), kCustomName, u"Slip 180 x 250");
        SetDlgItemInt(dialog.Window(), kCustomWidth, 1800, FALSE);
        SetDlgItemInt(dialog.Window(), kCustomHeight, 2500, FALSE);
        installtest::WritePng(dialog.Window(), Picture("p2-custom-paper.png"));
        EXPECT_TRUE(dialog.Click(kCustomSave));
        EXPECT_TRUE(dialog.Click(IDOK));
      });
      EXPECT_TRUE(paper.Click(kCustomPaper));
      EXPECT_TRUE(paper.Select(kPaperSource, u"手动纸盒"));
      sheetPicture(sheet, "p2-paper.png");
      ASSERT_TRUE(sheet.SelectTab(2));
      Robot layout(sheet.SheetPage());
      EXPECT_TRUE(layout.Select(kPagesPerSheet, u"4页"));
      EXPECT_TRUE(layout.Select(kBorder, u"实线"));
      sheetPicture(sheet, "p3-layout.png");
      ASSERT_TRUE(sheet.SelectTab(3));
      Robot background(sheet.SheetPage());
      EXPECT_TRUE(background.Click(kTextWatermark));
      background.OnNextDialog([&](Robot& editor) {
        SetDlgItemTextW(editor.Window(), kWatermarkText, u"DRAFT");
        installtest::WritePng(editor.Window(), Picture("p4-watermark-editor.png"));
        EXPECT_TRUE(editor.Click(IDOK));
      });
      EXPECT_TRUE(background.Click(kWatermarkNew));
      EXPECT_TRUE(background.Select(kWatermarkList, u"DRAFT"));
      sheetPicture(sheet, "p4-background.png");
      EXPECT_TRUE(sheet.Click(IDOK));
    });
    EXPECT_EQ(DocumentPropertiesW(nullptr, h, name, reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                                  DM_IN_PROMPT | DM_OUT_BUFFER),
              IDOK);
    ClosePrinter(h);
    return out;
  }

  // The user starts the uninstaller of the printer's uninstall entry, answers Yes and then
  // `restart` ("yes" or "no") to the restart question; its dialog and message boxes are
  // pictured in `folder` under the pictures. False when the entry or a step is missing.
  bool Uninstall(const std::string& printer, const std::string& folder, const char* restart) const {
    HKEY key = nullptr;
    std::string entry = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\" + printer;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, entry.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    char program[MAX_PATH] = {};
    DWORD size = sizeof program;
    LONG rc = RegQueryValueExA(key, "UnInstallString", nullptr, nullptr, reinterpret_cast<LPBYTE>(program), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return false;
    std::filesystem::create_directories(pictures_ / folder);
    std::string command = Env() + LIFE_UNINSTALL + " '" + program + "' '" + (pictures_ / folder).string() + "' " + restart;
    return std::system(command.c_str()) == 0;
  }
  static bool HasRunValue(const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
      return false;
    bool found = RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
  }
  static bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

  // Whether SelfErase has deleted the printer's install folder and itself. It waits two
  // seconds for the uninstaller's end before it deletes.
  static bool SelfErased(const std::string& printer) {
    const std::string folder = "C:\\Program Files\\Hadrel\\" + printer, library = "C:\\Program Files\\Hadrel\\SelfErase.dll";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((Exists(folder) || Exists(library)) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !Exists(folder) && !Exists(library);
  }

  std::filesystem::path pictures_;
  std::optional<UINT> ended_;
};

// The pages of the document: a frame and as many bars as the page's number.
void DrawPage(HDC dc, int page, int w, int h) {
  const int edge = w / 40;
  PatBlt(dc, 0, 0, w, edge, BLACKNESS);
  PatBlt(dc, 0, h - edge, w, edge, BLACKNESS);
  PatBlt(dc, 0, 0, edge, h, BLACKNESS);
  PatBlt(dc, w - edge, 0, edge, h, BLACKNESS);
  for (int k = 0; k <= page; ++k) PatBlt(dc, w / 4, h / 6 + k * h / 12, w / 2, h / 24, BLACKNESS);
}

// A page drawn on a memory DC of the printer page's size: 1 = black.
struct Reference {
  int width = 0, height = 0;
  std::vector<BYTE> black;
  bool At(long x, long y) const { return black[static_cast<size_t>(y) * width + x]; }
};

Reference Compose(HDC printer, int page) {
  Reference r;
  r.width = GetDeviceCaps(printer, HORZRES);
  r.height = GetDeviceCaps(printer, VERTRES);
  HDC mem = CreateCompatibleDC(printer);
  HBITMAP bm = CreateBitmap(r.width, r.height, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mem, bm);
  PatBlt(mem, 0, 0, r.width, r.height, WHITENESS);
  DrawPage(mem, page, r.width, r.height);
  const size_t stride = (r.width + 15) / 16 * 2;
  std::vector<BYTE> raw(stride * r.height);
  GetBitmapBits(bm, static_cast<LONG>(raw.size()), raw.data());
  r.black.resize(static_cast<size_t>(r.width) * r.height);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) r.black[static_cast<size_t>(y) * r.width + x] = !((raw[y * stride + x / 8] >> (7 - x % 8)) & 1);
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  return r;
}

TEST_P(Lifecycle, InstallPrintJamUninstallRestartLogon) {
  const std::string os = GetParam();
  const int osClass = install::GetOsClass();
  const auto fresh = installtest::InstalledMachineDump();
  const bool fileSet = osClass == 1 || osClass == 3 || osClass == 4;

  // 1. The installer; where the package has no file set it refuses and changes nothing.
  std::string outcome = RunInstaller("Office", fileSet ? 0 : 1, "i");
  if (!fileSet) {
    EXPECT_EQ(outcome, "Setup failed! Restart your computer and try to run the installation again.");
    EXPECT_EQ(installtest::InstalledMachineDump(), fresh) << "a refused installation changed the machine";
    return;
  }
  ASSERT_EQ(outcome, "The installation has successfully installedOffice");
  EXPECT_EQ(ended_, 1u);
  outcome = RunInstaller("Hall", 1, "j");
  ASSERT_EQ(outcome, "The installation has successfully installedHall") << "the second run of the installer";
  ASSERT_TRUE(install::ModelPrinterNamed(kModel, "Office"));
  ASSERT_TRUE(install::ModelPrinterNamed(kModel, "Hall"));

  // 2. The document properties and a document printed with them, where the package's own
  //    driver serves (the 95/98 driver is outside this system: its files are stand-ins).
  if (osClass != 1) {
    auto chosen = ChooseSettings(u"Office");
    ASSERT_FALSE(chosen.empty());
    auto* dm = reinterpret_cast<DRIVER_DEVMODE*>(chosen.data());
    EXPECT_EQ(std::u16string(dm->dmPublic.dmFormName), u"Slip 180 x 250");
    EXPECT_EQ(dm->dmPrivate.PagesPerSheet, 4u);
    EXPECT_EQ(dm->dmPrivate.BorderStyle, 1u);
    EXPECT_EQ(std::u16string(dm->dmPrivate.Watermark.WatermarkText), u"DRAFT");

    const size_t before = winplat::spooler::PortOutput(u"USB001").size();
    HDC dc = CreateDCW(u"WINSPOOL", u"Office", nullptr, &dm->dmPublic);
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW doc{sizeof doc, u"Four pages", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    const int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
    std::vector<Reference> pages;
    for (int i = 0; i < 4; ++i) {
      ASSERT_GT(StartPage(dc), 0);
      DrawPage(dc, i, w, h);
      ASSERT_GT(EndPage(dc), 0);
      pages.push_back(Compose(dc, i));
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    auto files = winplat::spooler::PortOutput(u"USB001");
    ASSERT_EQ(files.size(), before + 1);
    std::ifstream in(files.back(), std::ios::binary);
    std::vector<std::uint8_t> stream{std::istreambuf_iterator<char>(in), {}};
    auto check = rvjob::CheckJob(stream);
    ASSERT_FALSE(check.fault) << check.fault->message;
    ASSERT_EQ(check.job.pages.size(), 1u) << "four pages on one sheet";
    EXPECT_EQ(check.job.pages[0].paper, 255) << "sent as a custom size";
    rvjob::PageBitmap sheet;
    ASSERT_FALSE(rvjob::DecodePage(stream, check.job.pages[0], sheet));
    auto png = rvjob::EncodePng(sheet);
    std::ofstream(Picture("s1-sheet.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

    // The sheet composed independently: the four pages in a 2 x 2 grid with solid lines
    // round them, left to right and down the page, turned when the paper is fed long edge
    // first (the first page then at the top right). The watermark only adds ink:
    // every black pixel of the composition is black on the sheet, and the sheet's further ink
    // is the watermark's.
    sheetmodel::Geometry g{};
    g.W = w;
    g.H = h;
    g.portrait = true;
    g.period = 32;
    g.black = [&](int page, long x, long y) { return pages[page].At(x, y); };
    g.vertical = sheet.height != 2u * h;
    g.cw = g.vertical ? h : w;
    g.ch = g.vertical ? w : h;
    std::vector<std::vector<int>> cell = g.vertical ? std::vector<std::vector<int>>{{2, 0}, {3, 1}}
                                                    : std::vector<std::vector<int>>{{0, 1}, {2, 3}};
    sheetmodel::Sheet expected(2 * g.cw, 2 * g.ch);
    sheetmodel::GridSheet(expected, g, cell, 0, 1);
    ASSERT_GE(static_cast<long>(sheet.width), expected.width);
    ASSERT_EQ(static_cast<long>(sheet.height), expected.height);
    long missing = 0, extra = 0;
    for (uint32_t y = 0; y < sheet.height; ++y)
      for (uint32_t x = 0; x < sheet.width; ++x) {
        const bool printed = (sheet.Row(y)[x / 8] >> (7 - x % 8)) & 1, want = expected.At(x, y);
        missing += want && !printed;
        extra += printed && !want;
      }
    EXPECT_EQ(missing, 0) << "pixels of the composed sheet the printer did not receive";
    EXPECT_GT(extra, 1000) << "no watermark on the sheet";
    EXPECT_LT(extra, static_cast<long>(sheet.width) * sheet.height / 10) << "more ink than a watermark";
  }

  // 3. A paper jam during a job: the status monitor shows it and the job is deleted from it.
  ASSERT_EQ(std::system((Env() + LIFE_STATUS + " Office " + pictures_.string()).c_str()), 0);

  // 4. Both uninstallers, the restart asked for by the last one, the logon.
  for (const char* printer : {"Hall", "Office"}) {
    ASSERT_TRUE(Uninstall(printer, printer, "no")) << printer;
    // The first one ends at once: its SelfErase deletes its folder before the next starts,
    // as both use the one SelfErase.dll in the maker's folder.
    if (printer == std::string("Hall")) {
      EXPECT_TRUE(SelfErased(printer));
    }
  }
  winplat::ApplyPendingFileOperations();
  winplat::session::Boot();
  EXPECT_EQ(winplat::session::Logon(nullptr, true), 1);
  EXPECT_TRUE(SelfErased("Office"));

  // 5. The machine as it was, but for the listed leftovers.
  std::istringstream a(fresh), b(installtest::InstalledMachineDump());
  std::multiset<std::string> was, is;
  std::vector<std::string> after, before;
  for (std::string line; std::getline(a, line);) was.insert(line), before.push_back(line);
  for (std::string line; std::getline(b, line);) is.insert(line), after.push_back(line);
  std::vector<std::string> unexplained;
  auto listed = [](const std::string& line) {
    for (auto& l : kLeftovers)
      if (l.match == kWhole ? line == l.line
          : l.match == kStart ? line.starts_with(l.line)
                              : line.ends_with(l.line))
        return true;
    return false;
  };
  for (auto& line : before)
    if (!is.count(line)) unexplained.push_back("- " + line);
  for (auto& line : after)
    if (!was.count(line) && !listed(line)) unexplained.push_back("+ " + line);
  EXPECT_EQ(unexplained, std::vector<std::string>{}) << "the machine differs from the fresh one";
}

// Installations and removals as a user makes them on XP, each with the restart and the logon
// after it.
class XpLife : public Lifecycle {
 protected:
  std::string Os() const override { return "xp"; }
  static std::string Installed(const std::string& printer) { return "The installation has successfully installed" + printer; }
  static std::string Folder(const std::string& printer) { return "C:\\Program Files\\Hadrel\\" + printer; }
};

// The user uninstalls, puts the restart off and installs again under the name in other
// letters, closing the progress page, and once more: the new installation cancels the
// removal's pass, and after the restart and the logon its uninstaller is there for the entry
// and the shortcut that name it.
TEST_F(XpLife, AReinstallationUnderTheNameInOtherLettersKeepsItsUninstaller) {
  ASSERT_EQ(RunInstaller("Office", 1, "a"), Installed("Office"));
  std::string removed = "Office";
  for (const char* name : {"office", "OFFICE"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Uninstall(removed, "removed-" + removed, "no"));
    ASSERT_TRUE(HasRunValue(removed + "UnInstall")) << "the pass after the restart";
    ASSERT_EQ(RunInstaller(name, 1, std::string("b-") + name + "-"), Installed(name));
    EXPECT_FALSE(HasRunValue(removed + "UnInstall")) << "the reinstallation cancels the removal's pass";
    removed = name;
  }
  winplat::ApplyPendingFileOperations();
  winplat::session::Boot();
  EXPECT_EQ(winplat::session::Logon(nullptr, true), 0);
  EXPECT_TRUE(Exists(Folder("OFFICE") + "\\RV44UIS.exe"));
  EXPECT_TRUE(install::ModelPrinterNamed(kModel, "OFFICE"));
  EXPECT_TRUE(Uninstall("OFFICE", "removed-OFFICE", "no")) << "the uninstaller the entry names";
}

// The reinstallation fails on a full disk and undoes what it added; the removal's pass is
// still due: after the restart and the logon it deletes the old uninstaller and its folder.
TEST_F(XpLife, AFailedReinstallationLeavesTheRemovalsPassToTheRestart) {
  ASSERT_EQ(RunInstaller("Office", 1, "a"), Installed("Office"));
  ASSERT_TRUE(Uninstall("Office", "removed-Office", "no"));
  ASSERT_TRUE(HasRunValue("OfficeUnInstall"));
  winplat::SetDiskBudget(0);
  const std::string outcome = RunInstaller("Office", 1, "c");
  winplat::SetDiskBudget(-1);
  ASSERT_EQ(outcome, "Setup failed! Restart your computer and try to run the installation again.");
  EXPECT_FALSE(install::ModelPrinterNamed(kModel, "Office"));
  EXPECT_TRUE(HasRunValue("OfficeUnInstall"));
  winplat::ApplyPendingFileOperations();
  winplat::session::Boot();
  EXPECT_EQ(winplat::session::Logon(nullptr, true), 1);
  EXPECT_TRUE(SelfErased("Office"));
  EXPECT_FALSE(HasRunValue("OfficeUnInstall"));
}

// Names whose double-byte characters end in 0x5C or 0x7C (code page 936), inside the name
// and at its end, install and uninstall like any other: the printers, their entries and
// folders go, the last one after the restart.
TEST_F(XpLife, NamesWithTrailBytesOfBackslashAndBarInstallAndUninstall) {
  const std::string names[] = {
      winplat::WideToAnsi(u"\u4E57\u52A1"),  // 乗务: 81 5C CE F1
      winplat::WideToAnsi(u"\u5104\u6DFA"),  // 億淺: 83 7C 9C 5C
  };
  for (size_t i = 0; i < std::size(names); ++i)
    ASSERT_EQ(RunInstaller(names[i], 1, "t" + std::to_string(i + 1)), Installed(names[i])) << i;
  for (size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(i);
    const bool last = i + 1 == std::size(names);
    ASSERT_TRUE(Uninstall(names[i], "trail-" + std::to_string(i + 1), "no"));
    EXPECT_FALSE(install::ModelPrinterNamed(kModel, names[i]));
    EXPECT_FALSE(Exists(Folder(names[i]) + "\\Driver"));
    if (last) {
      winplat::ApplyPendingFileOperations();
      winplat::session::Boot();
      EXPECT_EQ(winplat::session::Logon(nullptr, true), 1);
    }
    EXPECT_TRUE(SelfErased(names[i]));
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\" + names[i]).c_str(),
                            0, KEY_READ, &key),
              ERROR_SUCCESS);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, Lifecycle, ::testing::Values("95", "98", "me", "nt4", "2000", "xp", "vista"),
                         [](const auto& info) { return std::string("os") + info.param; });

}  // namespace
