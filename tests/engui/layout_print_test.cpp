// Layouts chosen on the Layout page print: the sheet's device mode goes to a printer DC, and
// the printer stand-in counts and decodes the sheets. With RV_KEEP_PAGES naming a folder the
// decoded sheets are written there as PNG, to be looked at.
#include <winplat/spooler/spooler_testing.h>

#include <rvjob/job_stream.h>
#include <rvjob/page_decoder.h>
#include <rvjob/page_files.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "sheet_fixture.h"

using namespace enguitest;
using win::test::Robot;

namespace {

class LayoutPrint : public SheetTest {
 protected:
  // Prints `pages` pages, each a block in a corner that moves with the page number, and
  // returns the job's sheets decoded.
  std::vector<rvjob::PageBitmap> Print(const DRIVER_DEVMODE& dm, int pages, const char* keep, rvjob::Job* job = nullptr) {
    size_t before = winplat::spooler::PortOutput(u"LPT1:").size();
    HDC dc = CreateDCW(u"WINSPOOL", u"RV4400", nullptr, &dm.dmPublic);
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (!dc) return {};
    DOCINFOW doc{sizeof doc, u"layout", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &doc), 0);
    int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
    for (int i = 0; i < pages; ++i) {
      EXPECT_GT(StartPage(dc), 0);
      // A frame round the page and as many bars as the page's number.
      PatBlt(dc, 0, 0, w, 40, BLACKNESS);
      PatBlt(dc, 0, h - 40, w, 40, BLACKNESS);
      PatBlt(dc, 0, 0, 40, h, BLACKNESS);
      PatBlt(dc, w - 40, 0, 40, h, BLACKNESS);
      for (int k = 0; k <= i; ++k) PatBlt(dc, w / 4, h / 6 + k * h / 12, w / 2, h / 24, BLACKNESS);
      PatBlt(dc, 80, h / 2, w / 8, h / 24, BLACKNESS);  // on the left only: a mirrored page differs
      EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    auto files = winplat::spooler::PortOutput(u"LPT1:");
    EXPECT_GT(files.size(), before);
    if (files.size() <= before) return {};
    std::ifstream in(files.back(), std::ios::binary);
    std::vector<std::uint8_t> stream{std::istreambuf_iterator<char>(in), {}};
    auto check = rvjob::CheckJob(stream);
    EXPECT_FALSE(check.fault) << check.fault->message;
    if (job) *job = check.job;
    std::vector<rvjob::PageBitmap> sheets;
    const char* folder = std::getenv("RV_KEEP_PAGES");
    for (size_t i = 0; !check.fault && i < check.job.pages.size(); ++i) {
      rvjob::PageBitmap bitmap;
      auto fault = rvjob::DecodePage(stream, check.job.pages[i], bitmap);
      EXPECT_FALSE(fault) << fault->message;
      if (folder) {
        auto png = rvjob::EncodePng(bitmap);
        std::ofstream(std::string(folder) + "/" + keep + "-" + std::to_string(i + 1) + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
      }
      sheets.push_back(std::move(bitmap));
    }
    return sheets;
  }
  // The device mode the sheet gives back after `choose` on the Layout page and OK.
  DRIVER_DEVMODE Chosen(const std::function<void(DRIVER_DEVMODE&)>& setup, const std::function<void(HWND page)>& choose) {
    DRIVER_DEVMODE out{};
    EXPECT_EQ(RunSheet(setup, [&](Robot& sheet) { choose(ShowPage(sheet, kLayoutTab)); }, IDOK, &out), IDOK);
    return out;
  }
};

TEST_F(LayoutPrint, FourUpPosterAndBookletChosenOnThePagePrint) {
  DRIVER_DEVMODE fourUp = Chosen(nullptr, [](HWND page) {
    Robot p(page);
    EXPECT_TRUE(p.Select(IDC_PAGES_PER_SHEET, u"4页"));
    EXPECT_TRUE(p.Select(IDC_BORDER, u"实线"));
  });
  ASSERT_EQ(fourUp.dmPrivate.PagesPerSheet, 4u);
  EXPECT_EQ(Print(fourUp, 4, "four-up").size(), 1u);

  DRIVER_DEVMODE poster = Chosen(nullptr, [](HWND page) { EXPECT_TRUE(Robot(page).Select(IDC_PAGES_PER_SHEET, u"2X2海报")); });
  ASSERT_EQ(poster.dmPrivate.Poster, 1u);
  EXPECT_EQ(Print(poster, 1, "poster").size(), 4u);

  DRIVER_DEVMODE booklet = Chosen([](DRIVER_DEVMODE& dm) { dm.dmPublic.dmDuplex = DMDUP_MANUAL; },
                                  [](HWND page) { EXPECT_TRUE(Robot(page).Click(IDC_BOOKLET)); });
  ASSERT_EQ(booklet.dmPrivate.Booklet, 1u);
  // Four pages make one folded sheet: its two sides.
  EXPECT_EQ(Print(booklet, 4, "booklet").size(), 2u);
}

// A switch of an application's device mode that is neither 0 nor 1: the page shows it as the
// job prints it, whatever the value.
TEST_F(LayoutPrint, ASwitchShowsOnThePageAsTheJobPrintsIt) {
  struct Field {
    const char* name;
    DWORD DEVMODE_PRIV::*field;
    SheetTab tab;
    std::function<bool(HWND page)> shown;
  } fields[] = {
      {"ReverseOrder", &DEVMODE_PRIV::ReverseOrder, kBasicTab, [](HWND p) { return Checked(p, IDC_REVERSE); }},
      {"Poster", &DEVMODE_PRIV::Poster, kLayoutTab, [](HWND p) { return Text(p, IDC_PAGES_PER_SHEET) == u"2X2海报"; }},
      {"Booklet", &DEVMODE_PRIV::Booklet, kLayoutTab, [](HWND p) { return Checked(p, IDC_BOOKLET); }},
      {"Economy", &DEVMODE_PRIV::Economy, kLayoutTab, [](HWND p) { return Checked(p, IDC_ECONOMY); }},
      {"Invert", &DEVMODE_PRIV::Invert, kLayoutTab, [](HWND p) { return Checked(p, IDC_INVERT); }},
      {"Mirror", &DEVMODE_PRIV::Mirror, kLayoutTab, [](HWND p) { return Checked(p, IDC_MIRROR); }},
      {"Rotate180", &DEVMODE_PRIV::Rotate180, kLayoutTab, [](HWND p) { return Checked(p, IDC_ROTATE180); }},
  };
  DRIVER_DEVMODE app{};
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(u"RV4400"), &app.dmPublic, nullptr, DM_OUT_BUFFER), IDOK);
  app.dmPublic.dmPrintQuality = app.dmPublic.dmYResolution = 300;
  app.dmPublic.dmDuplex = DMDUP_MANUAL;  // what a booklet needs
  struct Printed {
    rvjob::Job job;
    std::vector<rvjob::PageBitmap> sheets;
  };
  auto print = [&](const DRIVER_DEVMODE& dm) {
    Printed p;
    p.sheets = Print(dm, 2, "switch", &p.job);
    return p;
  };
  auto same = [](const Printed& a, const Printed& b) {
    if (a.job.options != b.job.options || a.job.economy != b.job.economy || a.sheets.size() != b.sheets.size()) return false;
    for (size_t i = 0; i < a.sheets.size(); ++i)
      if (a.sheets[i].width != b.sheets[i].width || a.sheets[i].bits != b.sheets[i].bits) return false;
    return true;
  };
  for (const auto& f : fields) {
    Printed off, on;
    for (DWORD value : {0u, 1u, 2u, 255u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(testing::Message() << f.name << " " << static_cast<int>(value));
      DRIVER_DEVMODE dm = app;
      dm.dmPrivate.*f.field = value;
      bool shown = false;
      RunSheet([&](DRIVER_DEVMODE& in) { in = dm; }, [&](Robot& sheet) { shown = f.shown(ShowPage(sheet, f.tab)); });
      Printed job = print(dm);
      if (value == 0) off = job;
      if (value == 1) on = job;
      EXPECT_EQ(shown, value != 0);
      EXPECT_TRUE(same(job, shown ? on : off));
    }
    EXPECT_FALSE(same(on, off));
  }
  // A poster beside manual duplex, as a default may hold them: printed and shown one-sided.
  DRIVER_DEVMODE wild = app;
  wild.dmPrivate.Poster = 2;
  bool duplexShown = true;
  RunSheet([&](DRIVER_DEVMODE& in) { in = wild; },
           [&](Robot& sheet) { duplexShown = Checked(ShowPage(sheet, kPaperTab), IDC_MANUAL_DUPLEX); });
  EXPECT_FALSE(duplexShown);
  DRIVER_DEVMODE poster = app;
  poster.dmPrivate.Poster = 1;
  poster.dmPublic.dmDuplex = 0;
  EXPECT_TRUE(same(print(wild), print(poster)));
}

}  // namespace
