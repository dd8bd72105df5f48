// ResetDC between the pages of a job. The same device mode again keeps the sheet under way:
// the job prints as it does without the reset. Another layout starts on a new sheet once the
// half-filled one is finished: the old layout's sheets, then the new layout's, each as that
// layout alone prints its pages. RV_RESET_SWEEP=1 runs every combination (scripts/reset_sweep.sh);
// with RV_KEEP_PAGES naming a folder the sheets of the jobs with a reset are written there as
// PNG, to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <rvjob/page_files.h>

#include "driver_fixture.h"

namespace drvtest {
namespace {

constexpr short kLegal = DMPAPER_LEGAL, kA5 = 11, kPostcard = 43;  // A5 is fed long edge first, the postcard is not

enum Layout { kOneUp, kTwoUp, kFourUp, kNineUp, kPoster, kBooklet };
const char* const kLayoutNames[] = {"1-up", "2-up", "4-up", "9-up", "poster", "booklet"};

enum Keeping { kDirect, kReverse, kCollated, kManualDuplex };
const char* const kKeepingNames[] = {"direct", "reverse order", "2 collated copies", "manual duplex"};

// Only N-up sheets have a page order.
bool HasOrder(int layout) { return layout == kTwoUp || layout == kFourUp || layout == kNineUp; }

bool Sweep() {
  const char* v = std::getenv("RV_RESET_SWEEP");
  return v && *v && std::string(v) != "0";
}

DRIVER_DEVMODE Mode(Layout layout, short paper, short orientation, DWORD order, Keeping keeping,
                    short dpi = 300) {
  DRIVER_DEVMODE dm = Devmode(dpi, orientation, paper);
  const DWORD perSheet[] = {1, 2, 4, 9, 1, 1};
  dm.dmPrivate.PagesPerSheet = perSheet[layout];
  dm.dmPrivate.Poster = layout == kPoster;
  dm.dmPrivate.Booklet = layout == kBooklet;
  dm.dmPrivate.PageOrder = order;
  dm.dmPrivate.BorderStyle = 2;  // dashed: the phase shows a sheet's rows placed twice or not at all
  dm.dmPrivate.ReverseOrder = keeping == kReverse;
  if (keeping == kCollated) {
    dm.dmPublic.dmCopies = 2;
    dm.dmPublic.dmCollate = DMCOLLATE_TRUE;
  }
  if (keeping == kManualDuplex) dm.dmPublic.dmDuplex = DMDUP_MANUAL;
  return dm;
}

struct PrintedSheet {
  rvjob::Page page;
  rvjob::PageBitmap raster;
};

class ResetBetweenPagesTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    SetPhysicalMemory(16ull << 20);  // several bands a page, several strips a sheet
  }

  static std::vector<PrintedSheet> Sheets(const PrintedJob& job) {
    std::vector<PrintedSheet> sheets;
    if (job.check.fault) return sheets;
    for (size_t i = 0; i < job.check.job.pages.size(); ++i) sheets.push_back({job.check.job.pages[i], Decode(job, i)});
    return sheets;
  }

  // Pages from `first` on in a job of their own, drawn as the job's pages first.. are. The
  // same pages of the same device mode are printed once (while the sweep's memory allows).
  const std::vector<PrintedSheet>& Alone(const DRIVER_DEVMODE& dm, int first, int pages) {
    std::string key(reinterpret_cast<const char*>(&dm), sizeof dm);
    key += std::to_string(first) + "/" + std::to_string(pages);
    auto found = alone_.find(key);
    if (found == alone_.end()) {
      if (alone_.size() >= 256) alone_.clear();
      found = alone_.emplace(key, Sheets(Print(dm, pages, [first](int page, long x, long y) {
                               return TestDrawing(page + first, x, y);
                             }))).first;
    }
    return found->second;
  }
  std::map<std::string, std::vector<PrintedSheet>> alone_;

  static void Keep(const std::vector<PrintedSheet>& sheets, const std::string& name) {
    const char* folder = std::getenv("RV_KEEP_PAGES");
    for (size_t i = 0; folder && i < sheets.size(); ++i) {
      const auto png = rvjob::EncodePng(sheets[i].raster);
      std::ofstream(std::string(folder) + "/" + name + "-" + std::to_string(i + 1) + ".png", std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
  }

  static void ExpectSameSheets(const std::vector<PrintedSheet>& printed, const std::vector<PrintedSheet>& expected) {
    ASSERT_EQ(printed.size(), expected.size());
    for (size_t i = 0; i < printed.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "sheet " << i + 1);
      const rvjob::Page &a = printed[i].page, &b = expected[i].page;
      EXPECT_EQ(a.blank, b.blank);
      if (b.blank && expected[i].raster.bits.empty()) continue;  // a blank back: any size
      EXPECT_EQ(a.paper, b.paper);
      EXPECT_EQ(a.copies, b.copies);
      EXPECT_EQ(a.xOffset, b.xOffset);
      EXPECT_EQ(a.yOffset, b.yOffset);
      EXPECT_EQ(a.printableWidth, b.printableWidth);
      EXPECT_EQ(a.printableHeight, b.printableHeight);
      EXPECT_EQ(printed[i].raster.width, expected[i].raster.width);
      EXPECT_EQ(printed[i].raster.height, expected[i].raster.height);
      EXPECT_TRUE(printed[i].raster.bits == expected[i].raster.bits) << "the sheets' pixels differ";
    }
  }
};

// A job of `pages` pages with the device mode given again before each page in `resets` (from 0).
std::vector<JobPart> Parts(const DRIVER_DEVMODE& dm, int pages, const std::vector<int>& resets) {
  std::vector<JobPart> parts;
  int from = 0;
  for (int at : resets) {
    parts.push_back({dm, at - from});
    from = at;
  }
  parts.push_back({dm, pages - from});
  return parts;
}

std::vector<int> EveryPage(int pages) {
  std::vector<int> all;
  for (int i = 1; i < pages; ++i) all.push_back(i);
  return all;
}

TEST_F(ResetBetweenPagesTest, TheSameDeviceModeAgainPrintsAsWithoutTheReset) {
  struct Case {
    Layout layout;
    short paper, orientation;
    DWORD order;
    Keeping keeping;
    int pages;
    std::vector<int> resets;
    short dpi = 300;
  };
  // Legal sheets take more than one strip: a sheet under way has sent some of its stripes.
  std::vector<Case> cases = {
      // 4-up in order 1 sends the first half of the sheet as soon as its pages are there: after
      // the second page in horizontal bands (portrait), after the third in vertical ones.
      {kFourUp, kLegal, DMORIENT_PORTRAIT, 1, kDirect, 5, {3}},
      {kFourUp, kLegal, DMORIENT_LANDSCAPE, 1, kDirect, 5, {3}},
      {kFourUp, kPostcard, DMORIENT_PORTRAIT, 1, kDirect, 5, EveryPage(5)},
      // The sheet goes to the spool file, stripes and lines counted there.
      {kFourUp, kLegal, DMORIENT_PORTRAIT, 1, kReverse, 6, {2, 5}},
      {kFourUp, kA5, DMORIENT_LANDSCAPE, 3, kCollated, 5, {3}},
      {kFourUp, kPostcard, DMORIENT_PORTRAIT, 4, kManualDuplex, 6, {1, 5}},
      // 2-up side by side, one after the other, streamed.
      {kTwoUp, kLegal, DMORIENT_PORTRAIT, 1, kDirect, 3, {1}},
      {kTwoUp, kLegal, DMORIENT_LANDSCAPE, 1, kDirect, 3, {1}},
      {kTwoUp, kLegal, DMORIENT_LANDSCAPE, 3, kDirect, 3, {1}},
      // Right before the job's end: the new PDEV finishes the last sheet.
      {kTwoUp, kPostcard, DMORIENT_PORTRAIT, 2, kReverse, 3, {3}},
      {kNineUp, kPostcard, DMORIENT_LANDSCAPE, 1, kDirect, 11, {4, 10}},
      {kBooklet, kA5, DMORIENT_PORTRAIT, 1, kDirect, 6, {1, 2, 5}},
      {kBooklet, kPostcard, DMORIENT_LANDSCAPE, 1, kManualDuplex, 3, {2, 3}},
      {kPoster, kPostcard, DMORIENT_PORTRAIT, 1, kDirect, 2, {1}},
      // At 1200 dpi the sheet's raster ends in padding lines, counted from its first stripe.
      {kFourUp, kPostcard, DMORIENT_PORTRAIT, 1, kDirect, 5, {3}, 1200},
  };
  if (Sweep()) {
    cases.push_back({kFourUp, kPostcard, DMORIENT_PORTRAIT, 1, kReverse, 5, {3}, 1200});
    for (int layout = kTwoUp; layout <= kBooklet; ++layout)
      for (short paper : {kLegal, kPostcard})
        for (short orientation : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE})
          for (DWORD order = 1; order <= 4; ++order)
            for (int keeping = kDirect; keeping <= kManualDuplex; ++keeping)
              for (int at = 1; at <= 5 && (order == 1 || HasOrder(layout)); ++at)
                cases.push_back({static_cast<Layout>(layout), paper, orientation, order, static_cast<Keeping>(keeping),
                                 6, at == 5 ? EveryPage(6) : std::vector<int>{at}});
  }
  for (const Case& c : cases) {
    std::string resets;
    for (int at : c.resets) {
      resets += ' ';
      resets += std::to_string(at + 1);
    }
    SCOPED_TRACE(testing::Message() << kLayoutNames[c.layout] << ", paper " << c.paper << ", orientation "
                                    << c.orientation << ", order " << c.order << ", " << kKeepingNames[c.keeping]
                                    << ", " << c.dpi << " dpi, " << c.pages << " pages, reset before page" << resets);
    const DRIVER_DEVMODE dm = Mode(c.layout, c.paper, c.orientation, c.order, c.keeping, c.dpi);
    const PrintedJob job = PrintWithResets(Parts(dm, c.pages, c.resets));
    const std::vector<PrintedSheet> printed = Sheets(job);
    Keep(printed, std::string("same-").append(std::to_string(&c - cases.data() + 1)));
    ExpectSameSheets(printed, Alone(dm, 0, c.pages));
    for (size_t i = 0; i < printed.size() && c.keeping == kDirect; ++i) EXPECT_EQ(printed[i].page.number, i + 1);
  }
}

// The sheets a job of two layouts prints, from those of each layout alone, in the order in
// which the job's spooled sheets are replayed. Manual duplex from the main tray: the fronts,
// then the backs from the last; a back without its sheet is blank.
std::vector<PrintedSheet> InReplayOrder(const std::vector<PrintedSheet>& sheets, Keeping keeping) {
  std::vector<PrintedSheet> out = sheets;
  if (keeping == kReverse) std::reverse(out.begin(), out.end());
  if (keeping == kCollated) out.insert(out.end(), sheets.begin(), sheets.end());
  if (keeping == kManualDuplex) {
    out.clear();
    for (size_t p = 1; p <= sheets.size(); p += 2) out.push_back(sheets[p - 1]);
    PrintedSheet blank;
    blank.page.blank = true;
    for (size_t p = sheets.size() + sheets.size() % 2; p >= 2; p -= 2) out.push_back(p > sheets.size() ? blank : sheets[p - 1]);
  }
  return out;
}

TEST_F(ResetBetweenPagesTest, ANewLayoutStartsOnANewSheetAfterTheHalfFilledOne) {
  struct Case {
    Layout from, to;
    short paper, orientation;
    DWORD order;
    Keeping keeping;
    int before, after;  // pages
  };
  std::vector<Case> cases;
  // Each layout to each other: three pages before the change, a half-filled sheet of every
  // layout that shares sheets, and two after; a poster's page is four sheets, one is enough.
  for (int from = kOneUp; from <= kBooklet; ++from)
    for (int to = kOneUp; to <= kBooklet; ++to)
      if (from != to)
        cases.push_back({static_cast<Layout>(from), static_cast<Layout>(to), kPostcard, DMORIENT_PORTRAIT, 1, kDirect,
                         from == kPoster ? 1 : 3, to == kPoster ? 1 : 2});
  cases.push_back({kFourUp, kNineUp, kA5, DMORIENT_LANDSCAPE, 2, kReverse, 3, 5});
  cases.push_back({kOneUp, kFourUp, kPostcard, DMORIENT_LANDSCAPE, 1, kCollated, 2, 3});
  cases.push_back({kBooklet, kTwoUp, kA5, DMORIENT_PORTRAIT, 1, kReverse, 2, 3});
  cases.push_back({kOneUp, kPoster, kPostcard, DMORIENT_PORTRAIT, 1, kCollated, 1, 1});
  cases.push_back({kOneUp, kFourUp, kPostcard, DMORIENT_PORTRAIT, 1, kManualDuplex, 2, 3});
  cases.push_back({kNineUp, kBooklet, kPostcard, DMORIENT_LANDSCAPE, 1, kManualDuplex, 4, 3});
  if (Sweep()) {
    for (int from = kOneUp; from <= kBooklet; ++from)
      for (int to = kOneUp; to <= kBooklet; ++to)
        for (short paper : {kA5, kPostcard})
          for (short orientation : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE})
            for (DWORD order = 1; order <= 4; ++order)
              for (int keeping = kDirect; keeping <= kManualDuplex; ++keeping)
                for (int before = 1; before <= 5; ++before)
                  // A poster's device mode holds no manual duplex: such a job is no duplex job.
                  if (from != to && (order == 1 || HasOrder(from) || HasOrder(to)) &&
                      !(keeping == kManualDuplex && (from == kPoster || to == kPoster)))
                    cases.push_back({static_cast<Layout>(from), static_cast<Layout>(to), paper, orientation, order,
                                     static_cast<Keeping>(keeping), before, 3});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << kLayoutNames[c.from] << " to " << kLayoutNames[c.to] << ", paper " << c.paper
                                    << ", orientation " << c.orientation << ", order " << c.order << ", "
                                    << kKeepingNames[c.keeping] << ", " << c.before << " pages then " << c.after);
    const DRIVER_DEVMODE a = Mode(c.from, c.paper, c.orientation, c.order, c.keeping);
    const DRIVER_DEVMODE b = Mode(c.to, c.paper, c.orientation, c.order, c.keeping);
    const PrintedJob job = PrintWithResets({{a, c.before}, {b, c.after}});
    std::vector<PrintedSheet> expected = Alone(Mode(c.from, c.paper, c.orientation, c.order, kDirect), 0, c.before);
    const std::vector<PrintedSheet> rest = Alone(Mode(c.to, c.paper, c.orientation, c.order, kDirect), c.before, c.after);
    expected.insert(expected.end(), rest.begin(), rest.end());
    const std::vector<PrintedSheet> printed = Sheets(job);
    Keep(printed, std::string("layout-").append(std::to_string(&c - cases.data() + 1)));
    ExpectSameSheets(printed, InReplayOrder(expected, c.keeping));
    for (size_t i = 0; i < printed.size() && c.keeping == kDirect; ++i) EXPECT_EQ(printed[i].page.number, i + 1);
  }
}

}  // namespace
}  // namespace drvtest
