#include <win/windows.h>
#include <winplat/spooler/spooler_testing.h>

#include <install_test_driver.h>
#include <test_driver.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "machine_fixture.h"

namespace {

// rvprint run as its own process against the test machine's test printer.
class RvprintTest : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    std::string error;
    ASSERT_TRUE(gditest::InstallTestPrinter(GDI_TEST_DRIVER, u"Test", u"LPT1:", &error)) << error;
  }
  int Run(const std::string& args) {
    std::string cmd = std::string(RVPRINT) + " --printer Test " + args + " > /dev/null 2>" + (root_ / "stderr.txt").string();
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Page count and size of each PBM page in the last job.
  static std::vector<std::pair<int, int>> Pages() {
    std::vector<std::pair<int, int>> out;
    auto files = winplat::spooler::PortOutput(u"LPT1:");
    if (files.empty()) return out;
    std::ifstream in(files.back(), std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    size_t at = 0;
    while (at < all.size()) {
      int w = 0, h = 0, n = 0;
      if (std::sscanf(all.c_str() + at, "P4\n%d %d\n%n", &w, &h, &n) != 2 || n <= 0) break;
      out.emplace_back(w, h);
      at += n + static_cast<size_t>((w + 7) / 8) * h;
    }
    return out;
  }
};

TEST_F(RvprintTest, PrintsTheSampleTextAndImagesWithDeviceModeSettings) {
  // The sample on A4 at 100 dpi, landscape.
  ASSERT_EQ(Run("--orientation landscape --resolution 100 --copies 2"), 0);
  auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], std::make_pair(1169, 826));
  // Private bytes set the test driver's page size: magic, width 200, height 150.
  std::string priv = "--private 0:47544456C800000096000000";
  auto text = root_ / "long.txt";
  {
    std::ofstream t(text);
    for (int i = 0; i < 40; ++i) t << "line " << i << "\tof a text file\n";
  }
  ASSERT_EQ(Run(priv + " --text " + text.string()), 0);
  pages = Pages();
  ASSERT_GE(pages.size(), 2u) << "40 lines do not fit one 1.5-inch page";
  EXPECT_EQ(pages[0], std::make_pair(200, 150));
  // A BMP image: a 2 x 2 24-bit picture.
  auto bmp = root_ / "small.bmp";
  {
    BYTE pixels[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    BITMAPFILEHEADER fh{0x4D42, 14 + 40 + 16, 0, 0, 54};
    BITMAPINFOHEADER ih{40, 2, 2, 1, 24, BI_RGB, 16, 0, 0, 0, 0};
    std::ofstream b(bmp, std::ios::binary);
    b.write(reinterpret_cast<char*>(&fh), sizeof fh);
    b.write(reinterpret_cast<char*>(&ih), sizeof ih);
    b.write(reinterpret_cast<char*>(pixels), sizeof pixels);
  }
  ASSERT_EQ(Run(priv + " --image " + bmp.string()), 0);
  EXPECT_EQ(Pages().size(), 1u);
}

TEST_F(RvprintTest, BadInputFailsWithoutAJob) {
  auto broken = root_ / "broken.bmp";
  {
    // A header that claims pixels the file does not have.
    BITMAPFILEHEADER fh{0x4D42, 70, 0, 0, 54};
    BITMAPINFOHEADER ih{40, 1000, 1000, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::ofstream b(broken, std::ios::binary);
    b.write(reinterpret_cast<char*>(&fh), sizeof fh);
    b.write(reinterpret_cast<char*>(&ih), sizeof ih);
  }
  struct Case {
    std::string args;
    int exit;
  } cases[] = {
      {"--image " + broken.string(), 1},
      {"--image " + (root_ / "missing.bmp").string(), 1},
      {"--private 19:0000", 1},  // past the driver's 20 private bytes
      {"--private 0:XY", 2},
      {"--orientation sideways", 2},
      {"--copies 0", 2},
      {"--bogus", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Run(c.args), c.exit);
  }
  EXPECT_TRUE(winplat::spooler::PortOutput(u"LPT1:").empty());
  std::string cmd = std::string(RVPRINT) + " --printer Nobody > /dev/null 2>&1";
  EXPECT_NE(std::system(cmd.c_str()), 0);
}

// What rvprint says: usage with every setting on --help; the job, its pages and the port file
// when it printed; which setting it refused and why, before any job starts.
TEST_F(RvprintTest, SaysWhatItDidAndWhichSettingItRefused) {
  auto run = [&](const std::string& args) {
    std::string cmd = std::string(RVPRINT) + " " + args + " > " + (root_ / "out.txt").string() + " 2> " +
                      (root_ / "err.txt").string();
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  auto text = [&](const char* name) {
    std::ifstream in(root_ / name);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  ASSERT_EQ(run("--help"), 0);
  for (const char* name : {"usage: rvprint", "PagesPerSheet", "WatermarkText", "OverlayPath", "PrintQuality"})
    EXPECT_NE(text("out.txt").find(name), std::string::npos) << name;

  // No --printer: the machine's default printer.
  ASSERT_TRUE(SetDefaultPrinterW(u"Test"));
  ASSERT_EQ(run("--set copies=1 --set Orientation=2"), 0) << text("err.txt");
  const std::string said = text("out.txt");
  EXPECT_NE(said.find(" printed: 1 page on Test"), std::string::npos) << said;
  auto files = winplat::spooler::PortOutput(u"LPT1:");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(said.find("port file (LPT1:): " + files[0].string()), std::string::npos) << said;
  ASSERT_EQ(Pages().size(), 1u);
  EXPECT_GT(Pages()[0].first, Pages()[0].second) << "landscape";

  struct Case {
    const char* args;
    const char* says;
  } refused[] = {
      {"--set Copies=0", "Copies=0 is out of range"},
      {"--set Scale=500", "Scale=500 is out of range: 25 to 400 percent"},
      {"--set PagesPerSheet=3", "PagesPerSheet=3 is out of range: 1, 2, 4 or 9"},
      {"--set PagesPerSheet=2", "PagesPerSheet is a field of the RV4400's device mode"},
      {"--set Collate=maybe", "Collate=maybe is out of range"},
      {"--set Nonsense=1", "unknown setting Nonsense"},
      {"--set Copies", "--set takes NAME=VALUE"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(run(std::string("--printer Test ") + c.args), 2);
    EXPECT_NE(text("err.txt").find(c.says), std::string::npos) << text("err.txt");
  }
  EXPECT_EQ(winplat::spooler::PortOutput(u"LPT1:").size(), 1u) << "no job for a refused setting";
}

}  // namespace
