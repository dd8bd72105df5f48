#include "../../support/machine_fixture.h"

#include <win/windows.h>
#include <winplat/files/host_files.h>
#include <winplat/machine/dump.h>
#include <winplat/text/text.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

class ShellLinks : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }
  void TearDown() override {
    CoUninitialize();
    MachineTest::TearDown();
  }
  static IShellLinkA* NewLink() {
    IShellLinkA* link = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    return link;
  }
  // Each file of the machine's C:\\Links folder with its bytes.
  std::map<std::string, std::string> LinkFolder() const {
    std::map<std::string, std::string> files;
    for (auto& entry : std::filesystem::directory_iterator(root_ / "C" / "Links")) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      files[entry.path().filename().string()] = bytes.str();
    }
    return files;
  }
  static IPersistFile* FileOf(IShellLinkA* link) {
    IPersistFile* file = nullptr;
    EXPECT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    return file;
  }
};

TEST_F(ShellLinks, ASavedLinkLoadsBackWithEveryField) {
  IShellLinkA* link = NewLink();
  ASSERT_NE(link, nullptr);
  // The description holds characters of the ANSI code page (936) and a line break.
  const std::string description = "\xD7\xB4\xCC\xAC 100%\nmonitor";
  EXPECT_EQ(link->SetPath("C:\\WINDOWS\\system32\\RV44XSM.exe"), S_OK);
  EXPECT_EQ(link->SetArguments("/show \"a b\""), S_OK);
  EXPECT_EQ(link->SetWorkingDirectory("C:\\WINDOWS"), S_OK);
  EXPECT_EQ(link->SetDescription(description.c_str()), S_OK);
  EXPECT_EQ(link->SetIconLocation("C:\\WINDOWS\\system32\\RV44XSM.exe", 2), S_OK);
  IPersistFile* file = FileOf(link);
  const std::u16string lnk = u"C:\\Documents and Settings\\Administrator\\Start Menu\\Programs\\Status Monitor.lnk";
  EXPECT_EQ(file->Save(reinterpret_cast<LPCOLESTR>(lnk.c_str()), TRUE), S_OK);
  EXPECT_EQ(file->IsDirty(), S_FALSE);
  file->Release();
  EXPECT_EQ(link->Release(), 0u);

  IShellLinkA* back = NewLink();
  IPersistFile* backFile = FileOf(back);
  ASSERT_EQ(backFile->Load(lnk.c_str(), STGM_READ), S_OK);
  char text[MAX_PATH];
  int icon = -1;
  WIN32_FIND_DATAA found;
  EXPECT_EQ(back->GetPath(text, MAX_PATH, &found, 0), S_OK);
  EXPECT_STREQ(text, "C:\\WINDOWS\\system32\\RV44XSM.exe");
  EXPECT_STREQ(found.cFileName, "RV44XSM.exe");  // the target need not exist
  EXPECT_EQ(back->GetArguments(text, MAX_PATH), S_OK);
  EXPECT_STREQ(text, "/show \"a b\"");
  EXPECT_EQ(back->GetWorkingDirectory(text, MAX_PATH), S_OK);
  EXPECT_STREQ(text, "C:\\WINDOWS");
  EXPECT_EQ(back->GetDescription(text, MAX_PATH), S_OK);
  EXPECT_EQ(std::string(text), description);
  EXPECT_EQ(back->GetIconLocation(text, MAX_PATH, &icon), S_OK);
  EXPECT_STREQ(text, "C:\\WINDOWS\\system32\\RV44XSM.exe");
  EXPECT_EQ(icon, 2);
  // A short buffer gets the start of the text, never half a double-byte character.
  EXPECT_EQ(back->GetDescription(text, 4), S_OK);
  EXPECT_STREQ(text, "\xD7\xB4");
  backFile->Release();
  back->Release();

  std::ostringstream dump;
  winplat::DumpMachine(dump);
  EXPECT_NE(dump.str().find("Programs\\Status Monitor.lnk\n  path C:\\WINDOWS\\system32\\RV44XSM.exe\n"
                            "  arguments /show \"a b\"\n"),
            std::string::npos)
      << dump.str();
}

TEST_F(ShellLinks, FailuresComeBackAsResults) {
  IShellLinkA* link = NewLink();
  IPersistFile* file = FileOf(link);
  void* other = reinterpret_cast<void*>(1);
  const IID unknown = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  EXPECT_EQ(link->QueryInterface(unknown, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(link->SetPath(nullptr), E_INVALIDARG);
  char text[8] = "x";
  EXPECT_EQ(link->GetPath(text, sizeof text, nullptr, 0), S_FALSE);  // no path yet
  EXPECT_STREQ(text, "");

  EXPECT_EQ(file->Save(u"C:\\No Such Folder\\x.lnk", TRUE), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(file->Load(u"C:\\missing.lnk", STGM_READ), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  // A file that is not a link of ours leaves the object as it was.
  HANDLE h = CreateFileA("C:\\other.lnk", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(h, "L\0\0\0\x01\x14\x02\0", 8, &written, nullptr);
  CloseHandle(h);
  EXPECT_EQ(link->SetPath("C:\\kept.exe"), S_OK);
  EXPECT_EQ(file->Load(u"C:\\other.lnk", STGM_READ), E_FAIL);
  char path[MAX_PATH];
  EXPECT_EQ(link->GetPath(path, MAX_PATH, nullptr, 0), S_OK);
  EXPECT_STREQ(path, "C:\\kept.exe");
  file->Release();
  link->Release();

  // COM objects need COM on the thread; the class must be one the machine has.
  CoUninitialize();
  IShellLinkA* none = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                             reinterpret_cast<void**>(&none)),
            CO_E_NOTINITIALIZED);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  CoUninitialize();
  EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, reinterpret_cast<void**>(&none)),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(none, nullptr);
}

// A save that runs out of room leaves the link that was there whole, and no new file.
TEST_F(ShellLinks, ASaveOnAFullDiskLeavesTheFolderAsItWas) {
  ASSERT_TRUE(CreateDirectoryA("C:\\Links", nullptr));
  IShellLinkA* link = NewLink();
  IPersistFile* file = FileOf(link);
  EXPECT_EQ(link->SetPath("C:\\WINDOWS\\system32\\RV44XSM.exe"), S_OK);
  ASSERT_EQ(file->Save(u"C:\\Links\\Status Monitor.lnk", TRUE), S_OK);
  const auto before = LinkFolder();
  ASSERT_EQ(before.size(), 1u);
  const size_t size = before.begin()->second.size();
  EXPECT_EQ(link->SetDescription("another description, so the new link is longer"), S_OK);
  const struct {
    const char16_t* name;
    long long room;
  } cases[] = {
      {u"C:\\Links\\Status Monitor.lnk", 0},
      {u"C:\\Links\\Status Monitor.lnk", static_cast<long long>(size)},
      {u"C:\\Links\\New.lnk", 0},
      {u"C:\\Links\\New.lnk", static_cast<long long>(size / 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.room) + " bytes of room");
    winplat::SetDiskBudget(c.room);
    HRESULT saved = file->Save(c.name, TRUE);
    winplat::SetDiskBudget(-1);
    EXPECT_EQ(saved, HRESULT_FROM_WIN32(ERROR_DISK_FULL));
    EXPECT_EQ(LinkFolder(), before);
  }
  file->Release();
  link->Release();
}

}  // namespace
