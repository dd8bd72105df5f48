// Names in the machine's folders that lead to what no Windows folder holds (a FIFO, a device):
// every way in refuses them at once.
#include "files_fixture.h"

#include <win/windows.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace filestest {
namespace {

// Opens a FIFO's writing end when a reader still waits on it after a while, so that a call
// that blocks returns and fails the test instead of hanging it.
class FifoRelease {
 public:
  explicit FifoRelease(std::filesystem::path fifo) : fifo_(std::move(fifo)), thread_([this] { Run(); }) {}
  ~FifoRelease() { Stop(); }
  // Whether a reader had to be released.
  bool Stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    return released_;
  }

 private:
  void Run() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!done_) {
      if (std::chrono::steady_clock::now() >= deadline) {
        int fd = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // opens only while someone reads
        if (fd >= 0) {
          released_ = true;
          close(fd);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::filesystem::path fifo_;
  std::atomic<bool> done_{false}, released_{false};
  std::thread thread_;
};

class FifoAndDeviceTest : public FilesTest {};

TEST_F(FifoAndDeviceTest, FifosAndDevicesFailAtOnceAsFilesTheMachineCannotAccess) {
  struct Case {
    const char* what;
    bool fifo;  // else a name for a device
  } cases[] = {{"a FIFO", true}, {"a device", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "C:\\WINDOWS\\odd.ini";
    const std::u16string wide = u"C:\\WINDOWS\\odd.ini";
    auto host = Host(name);
    std::filesystem::remove(host);
    if (c.fifo) {
      ASSERT_EQ(mkfifo(host.c_str(), 0666), 0);
    } else {
      std::filesystem::create_symlink("/dev/zero", host);
    }
    FifoRelease release(host);
    WCHAR text[16] = {};
    SetLastError(0);
    EXPECT_EQ(GetPrivateProfileStringW(u"Section", u"Key", u"none", text, 16, wide.c_str()), 4u);
    EXPECT_EQ(std::u16string(text), u"none");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANT_ACCESS_FILE));
    EXPECT_FALSE(WritePrivateProfileStringW(u"Section", u"Key", u"value", wide.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANT_ACCESS_FILE));
    for (DWORD access : {DWORD{GENERIC_READ}, DWORD{GENERIC_READ | GENERIC_WRITE}}) {
      for (DWORD disposition : {DWORD{OPEN_EXISTING}, DWORD{CREATE_ALWAYS}}) {
        SCOPED_TRACE(testing::Message() << "access " << std::hex << access << " disposition " << disposition);
        if (access == GENERIC_READ && disposition == CREATE_ALWAYS) continue;
        HANDLE h = Open(name, access, FILE_SHARE_READ, disposition);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANT_ACCESS_FILE));
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
      }
    }
    EXPECT_FALSE(release.Stop()) << "a call waited on the FIFO";
    // Still what it was: nothing wrote over it.
    struct stat st {};
    ASSERT_EQ(stat(host.c_str(), &st), 0);
    EXPECT_EQ(S_ISFIFO(st.st_mode), c.fifo);
    EXPECT_EQ(S_ISCHR(st.st_mode), !c.fifo);
    std::filesystem::remove(host);
  }
}

}  // namespace
}  // namespace filestest
