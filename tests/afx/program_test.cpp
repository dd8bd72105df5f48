// A program built on the framework, run as a Windows process of the test machine.
#include <winplat/machine/paths.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "afx_fixture.h"

namespace afxtest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = R"(C:\Program Files\AfxTest\AfxProg.exe)";

class Programs : public AfxTest {
 protected:
  void SetUp() override {
    AfxTest::SetUp();
    auto p = winplat::ResolveWinPathA(kProgram);
    ASSERT_TRUE(p);
    fs::create_directories(p->host.parent_path());
    fs::copy_file(AFX_PROGRAM, p->host, fs::copy_options::overwrite_existing);
    out_ = root_ / "report.txt";
    setenv("AFX_TEST_OUT", out_.c_str(), 1);
  }

  bool Start(const std::string& args, PROCESS_INFORMATION* pi) {
    std::string line = std::string("\"") + kProgram + "\" " + args;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr, &si,
                          pi);
  }

  DWORD Finish(PROCESS_INFORMATION& pi) {
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
  }

  std::vector<std::string> Report() {
    std::ifstream in(out_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path out_;
};

TEST_F(Programs, AnInitInstanceThatReturnsFalseEndsTheProgram) {
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(Start(R"(write "a b")", &pi));
  EXPECT_EQ(Finish(pi), 7u);
  // No title string: the application is named after its file.
  EXPECT_EQ(Report(), (std::vector<std::string>{R"(AfxProg|AfxProg|write "a b"|app)", "exit"}));
}

TEST_F(Programs, AModelessMainWindowRunsTheProgramUntilItIsClosed) {
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(Start("window", &pi));
  HWND main = nullptr;
  for (int i = 0; i < 1000 && !main; ++i) {
    main = FindWindowA(nullptr, "Framework Program");
    if (!main) Sleep(10);
  }
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(PostMessageA(main, WM_PING, 5, 0));
  EXPECT_TRUE(PostMessageA(main, WM_CLOSE, 0, 0));
  EXPECT_EQ(Finish(pi), 7u);
  EXPECT_EQ(Report(), (std::vector<std::string>{"ping 5", "exit"}));
}

}  // namespace
}  // namespace afxtest
