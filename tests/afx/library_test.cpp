// A regular library built on the framework, loaded and freed by the test program, which is
// built on the framework too: each keeps its own application object and resources.
#include <winplat/machine/paths.h>

#include <filesystem>
#include <vector>

#include "afx_fixture.h"

namespace {
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) void AfxTestEvent(const char* event) { Events().push_back(event); }

namespace afxtest {
namespace {

namespace fs = std::filesystem;

class Libraries : public AfxTest {
 protected:
  void SetUp() override {
    AfxTest::SetUp();
    Events().clear();
  }
  std::string Install(const char* built, const char* winPath) {
    auto p = winplat::ResolveWinPathA(winPath);
    EXPECT_TRUE(p);
    fs::create_directories(p->host.parent_path());
    fs::copy_file(built, p->host, fs::copy_options::overwrite_existing);
    return winPath;
  }
};

TEST_F(Libraries, TheApplicationObjectLivesFromLoadToFree) {
  std::string path = Install(AFX_LIBRARY, R"(C:\Program Files\AfxTest\AfxLib.dll)");
  HMODULE lib = LoadLibraryA(path.c_str());
  ASSERT_NE(lib, nullptr) << GetLastError();
  EXPECT_EQ(Events(), (std::vector<std::string>{"construct", "init"}));
  auto name = reinterpret_cast<const char* (*)()>(GetProcAddress(lib, "LibraryAppName"));
  auto greeting = reinterpret_cast<const char* (*)()>(GetProcAddress(lib, "LibraryGreeting"));
  ASSERT_TRUE(name && greeting);
  EXPECT_STREQ(name(), "Library App");
  EXPECT_STREQ(greeting(), "Hello from the library");
  // The program's own framework state is untouched by the library's.
  EXPECT_EQ(AfxGetApp(), &theApp);
  EXPECT_STREQ(AfxGetAppName(), "Framework Tests");
  CString mine;
  EXPECT_TRUE(mine.LoadString(IDS_GREETING));
  EXPECT_EQ(std::string(mine), "Hello from the program");
  EXPECT_TRUE(FreeLibrary(lib));
  EXPECT_EQ(Events(), (std::vector<std::string>{"construct", "init", "exit", "destroy"}));
}

TEST_F(Libraries, AFailedInitInstanceFailsTheLoad) {
  std::string path = Install(AFX_FAIL_LIBRARY, R"(C:\Program Files\AfxTest\AfxFail.dll)");
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA(path.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(Events(), (std::vector<std::string>{"construct", "init", "exit", "destroy"}));
}

}  // namespace
}  // namespace afxtest
