#include "machine_fixture.h"

#include <winplat/machine/machine.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace rvtest {
namespace {

// The folders MakeTempFolder made in this process. They go when the program's tests have all
// passed; after a failure they stay for a look, and the program says where they are.
class TempFolders : public ::testing::Environment {
 public:
  static TempFolders& Instance() {
    static auto* folders = [] {
      auto* f = new TempFolders();
      ::testing::AddGlobalTestEnvironment(f);  // gtest owns it from here
      ::testing::UnitTest::GetInstance()->listeners().Append(new Failures(f));
      return f;
    }();
    return *folders;
  }
  void Add(const std::filesystem::path& dir) {
    std::lock_guard guard(lock_);
    dirs_.push_back(dir);
  }
  void TearDown() override {
    std::lock_guard guard(lock_);
    for (auto& dir : dirs_) {
      std::error_code ec;
      if (!std::filesystem::exists(dir, ec)) continue;
      if (failed_) std::fprintf(stderr, "kept %s\n", dir.c_str());
      else std::filesystem::remove_all(dir, ec);
    }
    dirs_.clear();
  }

 private:
  // Any failure so far, in every repetition (UnitTest::Failed tells of the last one only).
  struct Failures : ::testing::EmptyTestEventListener {
    explicit Failures(TempFolders* folders) : folders_(folders) {}
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
      if (!result.failed()) return;
      std::lock_guard guard(folders_->lock_);
      folders_->failed_ = true;
    }
    TempFolders* folders_;
  };

  std::mutex lock_;
  bool failed_ = false;
  std::vector<std::filesystem::path> dirs_;
};

// Registered before main runs the tests: an environment added later is never torn down.
const bool g_tempFoldersRegistered = (TempFolders::Instance(), true);

}  // namespace

std::filesystem::path MakeTempFolder(const std::string& stem) {
  static std::atomic<int> counter{0};
  const char* tmp = std::getenv("TMPDIR");
  std::filesystem::path base = tmp && *tmp ? tmp : "/tmp";
  auto dir = base / ("rv-" + stem + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  TempFolders::Instance().Add(dir);
  return dir;
}

std::filesystem::path BuildDir() {
  const char* dir = std::getenv("RV_BUILD_DIR");
  return dir && *dir ? dir : std::filesystem::current_path();
}

void MachineTest::SetUp() {
  root_ = MakeTempFolder("machine");
  Recreate(Os());
}

void MachineTest::Recreate(const std::string& os) {
  std::filesystem::remove_all(root_);
  std::string error;
  ASSERT_TRUE(winplat::CreateMachineFolder(root_, os, &error)) << error;
  setenv("RV_MACHINE", root_.c_str(), 1);
  winplat::ReloadMachine();
}

void MachineTest::TearDown() {
  winplat::ReloadMachine();
  std::error_code ec;
  if (!HasFailure()) std::filesystem::remove_all(root_, ec);
}

}  // namespace rvtest
