// The rvmachine program: which machine it works on, and what it says when it cannot.
#include "../support/machine_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

class Rvmachine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = rvtest::MakeTempFolder("rvmachine");
    fs::create_directories(dir_ / "work");
    fs::create_directories(dir_ / "package");
    std::ofstream(dir_ / "package" / "RV442dr.dll").put('\0');
    fs::create_directories(dir_ / "empty");
  }

  // Runs the tool in dir_/work with RV_MACHINE as given (unset when empty); "@" in args
  // stands for dir_.
  int Run(std::string args, const std::string& machineEnv = "") {
    for (size_t at; (at = args.find('@')) != std::string::npos;) args.replace(at, 1, dir_.string());
    std::string env = machineEnv.empty() ? "env -u RV_MACHINE" : "env RV_MACHINE='" + machineEnv + "'";
    std::string command = "cd '" + (dir_ / "work").string() + "' && " + env + " '" RV_MACHINE_TOOL "' " + args +
                          " >'" + (dir_ / "out.txt").string() + "' 2>'" + (dir_ / "err.txt").string() + "'";
    int status = std::system(command.c_str());
    out_ = Read(dir_ / "out.txt");
    err_ = Read(dir_ / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Every file of a folder with its size and time, to show that a command left it alone.
  static std::string Listing(const fs::path& root) {
    std::ostringstream out;
    for (auto& entry : fs::recursive_directory_iterator(root)) {
      out << entry.path().string();
      if (entry.is_regular_file())
        out << " " << entry.file_size() << " " << entry.last_write_time().time_since_epoch().count();
      out << "\n";
    }
    return out.str();
  }

  fs::path dir_;
  std::string out_, err_;
};

TEST_F(Rvmachine, RefusesWhatItCannotDoAndSaysWhy) {
  ASSERT_EQ(Run("--machine @/m create"), 0) << err_;
  ASSERT_EQ(Run("--machine @/m add-printer --package @/package"), 0) << err_;
  struct Case {
    const char* args;
    int status;
    const char* message;
  } cases[] = {
      // No machine: nothing is made where the tool looked.
      {"add-printer --package @/package", 1, "no machine at @/work/machine"},
      {"--machine @/none dump", 1, "no machine at @/none"},
      {"logon --wait --machine @/none", 1, "no machine at @/none"},
      {"--machine @/none install-system-tools --from @/package", 1, "no machine at @/none"},
      // A package that is not there, or holds no driver.
      {"--machine @/m add-printer --package @/missing", 1, "no package folder @/missing"},
      {"--machine @/m add-printer --package @/empty", 1, "@/empty holds no RV442dr.dll"},
      // The cause in words, the Win32 code after it.
      {"--machine @/m add-printer --package @/package --name Other --port LPT9:", 1,
       "cannot add the printer \"Other\" on port \"LPT9:\": the port does not exist (error 1796)"},
      {"--machine @/m add-printer --package @/package", 1,
       "cannot add the printer \"RV4400\" on port \"LPT1:\": a printer of that name exists already (error 1802)"},
      {"--machine @/m create", 1, "already holds a machine"},
      {"--machine @/other create --os 3.1", 1, "unknown Windows version '3.1'"},
      // Usage errors name the argument.
      {"--machine @/m add-printer", 2, "add-printer: --package is missing"},
      {"--machine @/m add-printer --package", 2, "add-printer: --package needs a value"},
      {"--machine @/m add-printer --package @/package --colour", 2, "add-printer: unknown argument \"--colour\""},
      {"--machine @/m logon --wait --wait", 2, "logon: --wait is given twice"},
      {"--machine @/m dump all", 2, "dump: unknown argument \"all\""},
      {"--machine @/m frobnicate", 2, "unknown command \"frobnicate\""},
      {"--machine", 2, "--machine needs a folder"},
      {"", 2, "no command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::string before = Listing(dir_);
    EXPECT_EQ(Run(c.args), c.status);
    std::string message = c.message;
    for (size_t at; (at = message.find('@')) != std::string::npos;) message.replace(at, 1, dir_.string());
    EXPECT_EQ(err_.rfind("rvmachine: ", 0), 0u) << err_;
    EXPECT_NE(err_.find(message), std::string::npos) << err_;
    if (c.status == 2) {
      EXPECT_NE(err_.find("usage: rvmachine"), std::string::npos) << err_;
    }
    // Refused before anything was made: no folder, no file (message files aside).
    auto strip = [&](std::string listing) {
      std::istringstream in(listing);
      std::string line, kept;
      while (std::getline(in, line))
        if (line.find("/out.txt") == std::string::npos && line.find("/err.txt") == std::string::npos)
          kept += line.substr(0, line.find(' ')) + "\n";
      return kept;
    };
    EXPECT_EQ(strip(Listing(dir_)), strip(before));
  }
  EXPECT_EQ(Run("--help"), 0);
  EXPECT_NE(out_.find("add-printer --package DIR"), std::string::npos) << out_;
}

TEST_F(Rvmachine, TheMachineOptionWinsOverTheEnvironmentAndTheWorkingFolder) {
  ASSERT_EQ(Run("create"), 0) << err_;  // ./machine
  ASSERT_TRUE(fs::exists(dir_ / "work" / "machine" / "machine.ini"));
  std::string local = Listing(dir_ / "work" / "machine");
  std::string env = (dir_ / "env").string();

  ASSERT_EQ(Run("--machine @/chosen create --os 2000", env), 0) << err_;
  // Before the command or after it.
  ASSERT_EQ(Run("add-printer --machine @/chosen --package @/package --name Office", env), 0) << err_;
  ASSERT_EQ(Run("--machine @/chosen dump", env), 0) << err_;
  EXPECT_NE(out_.find("Office"), std::string::npos);
  ASSERT_EQ(Run("--machine @/chosen logon --wait", env), 0) << err_;

  EXPECT_FALSE(fs::exists(env));
  EXPECT_EQ(Listing(dir_ / "work" / "machine"), local);  // not even a process entry left behind
  ASSERT_EQ(Run("dump"), 0) << err_;
  EXPECT_EQ(out_.find("Office"), std::string::npos);
}

}  // namespace
