/*
 * Tests the emulated SetupCopyOEMInfA. It copies an INF from media into the Windows INF folder
 * under the first free oemN.inf name with a PNF beside it, and finds an identical INF that was
 * already copied. It also covers the needed-size protocol for the destination name, refusal of bad
 * sources and styles, and a folder left untouched when the disk runs out of room. The fixture
 * writes two small INFs to C:\Media. Copy() wraps the call, and InfFolder() snapshots the host INF
 * folder's bytes for before/after comparison.
 */
#include "../../support/machine_fixture.h"

#include <win/windows.h>
#include <winplat/files/host_files.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <string>

namespace {

// Catalog-only, which the installer-style steps combine with another style.
constexpr DWORD kCatalog = SP_COPY_OEMINF_CATALOG_ONLY;

class OemInf : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    CreateDirectoryA("C:\\Media", nullptr);
    // The two INFs differ in their Class line, so they never count as identical and take different
    // numbers.
    Write("C:\\Media\\RV442if.inf", "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n");
    Write("C:\\Media\\Other.inf", "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Net\r\n");
  }
  static void Write(const char* path, const std::string& text) {
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(h);
  }
  static bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
  // Each file of the INF folder with its bytes.
  std::map<std::string, std::string> InfFolder() const {
    std::map<std::string, std::string> files;
    // Reads the host directory directly, so the snapshot includes the PNF files and compares
    // bytes, not just names.
    for (auto& entry : std::filesystem::directory_iterator(root_ / "C" / "WINDOWS" / "inf")) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      files[entry.path().filename().string()] = bytes.str();
    }
    return files;
  }

  struct Result {
    BOOL ok;
    DWORD error;
    std::string dest;
  };
  static Result Copy(const char* source, DWORD style) {
    // "stale" marks a buffer the call did not write.
    char dest[MAX_PATH] = "stale";
    // Cleared so that a success which leaves the last error alone reads as ERROR_SUCCESS.
    SetLastError(0);
    BOOL ok = SetupCopyOEMInfA(source, nullptr, SPOST_PATH, style, dest, sizeof dest, nullptr, nullptr);
    return {ok, GetLastError(), dest};
  }
};

TEST_F(OemInf, CopiesTakeTheFirstFreeNumberAndAnIdenticalInfIsFoundAgain) {
  const std::string inf = "C:\\WINDOWS\\inf\\";
  struct Step {
    const char* source;
    DWORD style;
    BOOL ok;
    DWORD error;
    const char* dest;
  };
  const Step steps[] = {
      // The installer's first try, then its retry when the INF is registered already.
      {"C:\\Media\\RV442if.inf", SP_COPY_REPLACEONLY | kCatalog, FALSE, ERROR_FILE_NOT_FOUND, "stale"},
      {"C:\\Media\\RV442if.inf", SP_COPY_NOOVERWRITE | kCatalog, TRUE, ERROR_SUCCESS, "oem0.inf"},
      {"C:\\Media\\RV442if.inf", SP_COPY_NOOVERWRITE | kCatalog, FALSE, ERROR_FILE_EXISTS, "oem0.inf"},
      {"C:\\Media\\RV442if.inf", SP_COPY_REPLACEONLY | kCatalog, TRUE, ERROR_SUCCESS, "oem0.inf"},
      {"C:\\Media\\RV442if.inf", 0, TRUE, ERROR_SUCCESS, "oem0.inf"},
      {"C:\\Media\\Other.inf", 0, TRUE, ERROR_SUCCESS, "oem1.inf"},
  };
  // Steps share the folder. REPLACEONLY fails while no copy exists and leaves dest stale, and the
  // first NOOVERWRITE copies to oem0. A second NOOVERWRITE finds the identical copy and fails with
  // ERROR_FILE_EXISTS, yet still names oem0. REPLACEONLY and the plain style then reuse oem0, and
  // the other INF takes oem1.
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.source) + " style " + std::to_string(s.style));
    Result r = Copy(s.source, s.style);
    EXPECT_EQ(r.ok, s.ok);
    EXPECT_EQ(r.error, s.error);
    // A "stale" expectation means dest must be untouched; any other is a file name under the INF
    // folder.
    EXPECT_EQ(r.dest, s.dest == std::string("stale") ? std::string("stale") : inf + s.dest);
  }
  EXPECT_TRUE(Exists(inf + "oem0.PNF"));
  EXPECT_TRUE(Exists(inf + "oem1.PNF"));
  // Two copies were made, so no third number is ever used.
  EXPECT_FALSE(Exists(inf + "oem2.inf"));

  // A gap left by a deleted copy is taken first; a changed INF is a new one.
  ASSERT_TRUE(DeleteFileA((inf + "oem0.inf").c_str()));
  Write("C:\\Media\\RV442if.inf", "[Version]\r\nSignature=\"$Windows NT$\"\r\nDriverVer=2\r\n");
  // The changed INF takes the freed 0. The unchanged other INF is matched at oem1 again rather
  // than copied to a new number.
  EXPECT_EQ(Copy("C:\\Media\\RV442if.inf", SP_COPY_NOOVERWRITE).dest, inf + "oem0.inf");
  EXPECT_EQ(Copy("C:\\Media\\Other.inf", SP_COPY_NOOVERWRITE).dest, inf + "oem1.inf");
}

TEST_F(OemInf, TheDestinationNameFollowsTheNeededSizeProtocol) {
  DWORD needed = 0;
  // With no buffer the call succeeds and reports the needed size with the terminator:
  // "C:\WINDOWS\inf\oem0.inf" is 23 characters, so needed is 24.
  ASSERT_TRUE(SetupCopyOEMInfA("C:\\Media\\RV442if.inf", nullptr, SPOST_PATH, 0, nullptr, 0, &needed, nullptr));
  const std::string expected = "C:\\WINDOWS\\inf\\oem0.inf";
  EXPECT_EQ(needed, expected.size() + 1);
  char small[10];
  // Ten bytes is short of 24, so the call fails; a buffer of exactly the needed size then
  // succeeds.
  EXPECT_FALSE(SetupCopyOEMInfA("C:\\Media\\RV442if.inf", nullptr, SPOST_PATH, 0, small, sizeof small, &needed, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char dest[MAX_PATH];
  PSTR component = nullptr;
  ASSERT_TRUE(SetupCopyOEMInfA("C:\\Media\\RV442if.inf", nullptr, SPOST_PATH, 0, dest, static_cast<DWORD>(needed),
                               &needed, &component));
  EXPECT_EQ(std::string(dest), expected);
  // component points at the file-name part inside dest.
  EXPECT_STREQ(component, "oem0.inf");
}

TEST_F(OemInf, BadSourcesAndCallersAreRefused) {
  // A file without an INF version header is refused as the wrong INF style.
  Write("C:\\Media\\notes.txt", "just text\r\n");
  struct Case {
    const char* source;
    DWORD style;
    DWORD error;
  };
  // NOOVERWRITE and REPLACEONLY together are refused as invalid.
  const Case cases[] = {
      {"C:\\Media\\missing.inf", 0, ERROR_FILE_NOT_FOUND},
      {"C:\\Media\\notes.txt", 0, ERROR_WRONG_INF_STYLE},
      {"C:\\Media\\RV442if.inf", SP_COPY_NOOVERWRITE | SP_COPY_REPLACEONLY, ERROR_INVALID_PARAMETER},
      {nullptr, 0, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source ? c.source : "(null)");
    Result r = Copy(c.source, c.style);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
  }
  // No refused case may have copied anything.
  EXPECT_FALSE(Exists("C:\\WINDOWS\\inf\\oem0.inf"));
}

// A copy that runs out of room leaves the INF folder as it was: a registered copy and its PNF
// keep every byte, and a new number leaves no empty or half copy behind.
TEST_F(OemInf, ACopyOnAFullDiskLeavesTheFolderAsItWas) {
  ASSERT_EQ(Copy("C:\\Media\\RV442if.inf", 0).dest, "C:\\WINDOWS\\inf\\oem0.inf");
  const auto before = InfFolder();
  // Two files: oem0.inf and its PNF.
  ASSERT_EQ(before.size(), 2u);
  const long long inf = 55;  // room for either media INF, not for its PNF as well
  struct Case {
    const char* source;
    DWORD style;
    long long room;
  };
  // Each budget is set only around its one copy, then reset before the checks and the next case.
  // The cases cover replacing the registered copy with no room and with room for the INF alone, a
  // 20-byte budget for a plain copy, and a new number for the other INF with no room and with room
  // for the INF alone.
  const Case cases[] = {
      {"C:\\Media\\RV442if.inf", SP_COPY_REPLACEONLY | kCatalog, 0},
      {"C:\\Media\\RV442if.inf", SP_COPY_REPLACEONLY | kCatalog, inf},
      {"C:\\Media\\RV442if.inf", 0, 20},
      {"C:\\Media\\Other.inf", 0, 0},
      {"C:\\Media\\Other.inf", 0, inf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " style " + std::to_string(c.style) + " room " + std::to_string(c.room));
    winplat::SetDiskBudget(c.room);
    Result r = Copy(c.source, c.style);
    winplat::SetDiskBudget(-1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, static_cast<DWORD>(ERROR_DISK_FULL));
    // Each failed copy must leave the folder as it was, byte for byte.
    EXPECT_EQ(InfFolder(), before);
  }
}

}  // namespace
