// The rvjob program: exit status, summary on stdout, fault with offset on stderr, files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "rvjob/job_stream.h"
#include "stream_builder.h"

namespace {

namespace fs = std::filesystem;

struct Cli : ::testing::Test {
  void SetUp() override {
    const char* build = std::getenv("RV_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    tool = fs::path(build) / "tools" / "rvjob" / "rvjob";
    dir = fs::temp_directory_path() / ("rvjob_cli_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  int Run(const std::string& args) {
    const std::string command = tool.string() + " " + args + " > " + (dir / "out.txt").string() + " 2> " +
                                (dir / "err.txt").string();
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Text(const char* name) {
    rvjobtest::Bytes b = rvjobtest::ReadBytes((dir / name).string());
    return std::string(b.begin(), b.end());
  }

  fs::path tool, dir;
};

TEST_F(Cli, ChecksAndDecodes) {
  rvjobtest::JobSpec spec;
  spec.pages = {rvjobtest::PageSpec{}, rvjobtest::PageSpec{}};
  rvjobtest::Bytes stream = rvjobtest::BuildJob(spec);
  const std::string job = (dir / "job.prn").string();
  rvjobtest::WriteBytes(job, stream);

  EXPECT_EQ(Run("check " + job), 0);
  EXPECT_NE(Text("out.txt").find("total: 2 pages"), std::string::npos) << Text("out.txt");

  EXPECT_EQ(Run("decode " + job + " " + (dir / "pages").string()), 0);
  for (const char* name : {"page-0001.pbm", "page-0001.png", "page-0002.pbm", "page-0002.png"})
    EXPECT_TRUE(fs::exists(dir / "pages" / name)) << name;

  stream[48] ^= 1;  // the job options' checksum
  rvjobtest::WriteBytes(job, stream);
  EXPECT_EQ(Run("check " + job), 1);
  EXPECT_NE(Text("err.txt").find("offset 48 (0x30): checksum"), std::string::npos) << Text("err.txt");

  EXPECT_EQ(Run("check " + (dir / "missing.prn").string()), 2);
  EXPECT_EQ(Run("frobnicate " + job), 2);
}

TEST_F(Cli, SaysWhatItReadOnceAndHowFarItGot) {
  EXPECT_EQ(Run("--help"), 0);
  EXPECT_NE(Text("out.txt").find("usage: rvjob check FILE"), std::string::npos) << Text("out.txt");

  rvjobtest::JobSpec spec;
  spec.pages = {rvjobtest::PageSpec{}, rvjobtest::PageSpec{}};
  spec.pages[0].paper = 1;  // the printer's code for A4
  rvjobtest::Bytes stream = rvjobtest::BuildJob(spec);
  const std::string job = (dir / "job.prn").string();
  rvjobtest::WriteBytes(job, stream);
  ASSERT_EQ(Run("check " + job), 0);
  EXPECT_NE(Text("out.txt").find("paper A4,"), std::string::npos) << Text("out.txt");

  // decode says what it wrote; the account of the job is check's.
  ASSERT_EQ(Run("decode " + job + " " + (dir / "pages").string()), 0);
  const std::string decoded = Text("out.txt");
  EXPECT_EQ(decoded.find("page 1 at offset"), std::string::npos) << decoded;
  EXPECT_NE(decoded.find("page-0002: "), std::string::npos) << decoded;
  EXPECT_NE(decoded.find("wrote 2 pages"), std::string::npos) << decoded;

  // Cut inside the second page: the first is whole, and both commands say so.
  const rvjob::CheckResult whole = rvjob::CheckJob(stream);
  ASSERT_EQ(whole.job.pages.size(), 2u);
  stream.resize(whole.job.pages[1].offset + 20);
  rvjobtest::WriteBytes(job, stream);
  EXPECT_EQ(Run("check " + job), 1);
  EXPECT_NE(Text("out.txt").find("after 1 whole page"), std::string::npos) << Text("out.txt");
  EXPECT_NE(Text("err.txt").find("(after 1 page read whole)"), std::string::npos) << Text("err.txt");
  fs::remove_all(dir / "pages");
  EXPECT_EQ(Run("decode " + job + " " + (dir / "pages").string()), 1);
  EXPECT_TRUE(fs::exists(dir / "pages" / "page-0001.png"));
  EXPECT_FALSE(fs::exists(dir / "pages" / "page-0002.png"));
}

}  // namespace
