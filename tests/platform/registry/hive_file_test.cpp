#include "registry_test_util.h"

#include <machine_fixture.h>
#include <winplat/files/host_files.h>
#include <winplat/machine/dump.h>
#include <winplat/machine/registry_store.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace {

using regtest::Bytes;
using regtest::KeyHolder;
namespace store = winplat::registry;

class RegistryHive : public rvtest::MachineTest {
 protected:
  std::filesystem::path Hkcu() const { return root_ / "registry" / "HKCU.reg"; }
  std::filesystem::path Hklm() const { return root_ / "registry" / "HKLM.reg"; }
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
};

// On a full disk nothing new goes into the hive, but a key can still be deleted: the hive
// shrinks where it lies.
TEST_F(RegistryHive, AKeyIsDeletedOnAFullDiskWhereNothingCanBeAdded) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Gone", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("some text"), 10), ERROR_SUCCESS);
  RegCloseKey(key);
  winplat::SetDiskBudget(0);
  EXPECT_NE(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Gone"), ERROR_SUCCESS);
  winplat::SetDiskBudget(-1);
  EXPECT_EQ(Read(Hklm()).find("Gone"), std::string::npos);
  EXPECT_EQ(Read(Hklm()).find("New"), std::string::npos);
  EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Gone", 0, KEY_READ, &key), ERROR_SUCCESS);
}

// Every type, and strings the text form must escape, come back byte for byte after the
// process forgets its copy and reads the file again.
TEST_F(RegistryHive, ValuesSurviveARoundTripThroughTheFile) {
  const std::vector<std::tuple<std::u16string, DWORD, std::vector<BYTE>>> values = {
      {u"Plain", REG_SZ, Bytes(std::u16string(u"C:\\Program Files\\\"Hadrel\"\0", 26))},
      {u"Chinese \u6253\u5370", REG_SZ, Bytes(std::u16string(u"\u6253\u5370\u673a\0", 4))},
      {u"Lines\nand \"quotes\"", REG_SZ, Bytes(std::u16string(u"one\r\ntwo\0", 9))},
      {u"Unterminated", REG_SZ, Bytes(u"abc")},
      {u"Expand", REG_EXPAND_SZ, Bytes(std::u16string(u"%SystemRoot%\0", 13))},
      {u"Multi", REG_MULTI_SZ, Bytes(std::u16string(u"a\0b\0\0", 5))},
      {u"Dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
      {u"ShortDword", REG_DWORD, {1, 2}},
      {u"Binary", REG_BINARY, std::vector<BYTE>(100, 0xab)},
      {u"None", REG_NONE, {}},
      {u"Qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
      {u"", REG_SZ, Bytes(std::u16string(u"default\0", 8))},
  };
  {
    KeyHolder key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Round ]Trip[", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    for (auto& [name, type, data] : values)
      ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())),
                ERROR_SUCCESS);
  }
  std::string text = Read(Hkcu());
  EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u) << text;
  EXPECT_NE(text.find("\n[HKEY_CURRENT_USER\\Software\\Round ]Trip[]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n\"Dword\"=dword:12345678\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n\"Expand\"=hex(2):25,00,"), std::string::npos) << text;
  EXPECT_NE(text.find("\n\"Plain\"=\"C:\\\\Program Files\\\\\\\"Hadrel\\\"\"\n"), std::string::npos) << text;

  winplat::ReloadMachine();
  KeyHolder key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\round ]trip[", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD index = 0;
  for (auto& [name, type, data] : values) {
    SCOPED_TRACE(index);
    WCHAR gotName[64];
    DWORD nameSize = 64, gotType = 0;
    std::vector<BYTE> got(128);
    DWORD size = static_cast<DWORD>(got.size());
    ASSERT_EQ(RegEnumValueW(key, index++, gotName, &nameSize, nullptr, &gotType, got.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(gotName), name);
    EXPECT_EQ(gotType, type);
    got.resize(size);
    EXPECT_EQ(got, data);
  }
}

TEST_F(RegistryHive, AWriteOfOneProcessIsSeenByTheNextCallOfAnother) {
  KeyHolder key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const char parentText[] = "from parent";
  ASSERT_EQ(RegSetValueExA(key, "Parent", 0, REG_SZ, reinterpret_cast<const BYTE*>(parentText), sizeof parentText),
            ERROR_SUCCESS);
  auto child = regtest::RunChild({"get", "Software\\Shared", "Parent"});
  EXPECT_EQ(child.exitCode, 0);
  EXPECT_EQ(child.out, "from parent");

  // This process holds the hive in memory; a change by the child must still show.
  for (const char* text : {"one", "two"}) {
    ASSERT_EQ(regtest::RunChild({"set", "Software\\Shared", "Child", text}).exitCode, 0);
    char data[16] = {};
    DWORD size = sizeof data;
    ASSERT_EQ(RegQueryValueExA(key, "Child", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
    EXPECT_STREQ(data, text);
  }
  EXPECT_EQ(regtest::RunChild({"get", "Software\\Missing", "x"}).exitCode, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryHive, AFileThatIsNoHiveIsRefusedAndLeftAlone) {
  const std::string garbage[] = {std::string("\x00\xff\x13garbage", 10), "[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:1\n",
                                 "REGEDIT5\n"};
  for (const auto& text : garbage) {
    Write(Hkcu(), text);
    winplat::ReloadMachine();
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(Read(Hkcu()), text);
    // The other hive is unaffected.
    KeyHolder machine;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Fine", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &machine,
                              nullptr),
              ERROR_SUCCESS);
  }
}

TEST_F(RegistryHive, BadLinesAreSkippedAndKeptAsideBeforeTheFirstRewrite) {
  const std::string text =
      "REGEDIT4\n\n"
      "[HKEY_CURRENT_USER\\Software\\Good]\n"
      "\"Number\"=dword:0000002a\n"
      "\"TooLong\"=dword:123456789\n"
      "\"BadHex\"=hex:1g,02\n"
      "\"Open=\"no closing quote\n"
      "\"Unknown\"=word:3\n"
      "\"Bin\"=hex:01,02,\\\n"
      "  03\n"
      "@=\"default\"\n"
      "[HKEY_OTHER\\Software]\n"
      "\"Lost\"=dword:1\n"
      "[HKEY_CURRENT_USER\\Software\\Good\n";
  Write(Hkcu(), text);
  winplat::ReloadMachine();
  KeyHolder key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Good", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, 3u);  // Number, Bin, the default
  BYTE bin[8];
  DWORD size = sizeof bin;
  ASSERT_EQ(RegQueryValueExA(key, "Bin", nullptr, nullptr, bin, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(bin[2], 3);

  DWORD v = 7;
  ASSERT_EQ(RegSetValueExA(key, "New", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
  EXPECT_EQ(Read(root_ / "registry" / "HKCU.reg.bad"), text);
  EXPECT_NE(Read(Hkcu()).find("\"New\"=dword:00000007"), std::string::npos);
}

// Damaged copies of a good hive: each is read or refused, never a crash or a read past the end.
TEST_F(RegistryHive, DamagedHivesNeverCrash) {
  const std::string good =
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\K]\n\"s\"=\"a\\\\b\\\"c\\x000a\"\n@=dword:0000002a\n"
      "\"b\"=hex(7):61,00,00,00,\\\n  00,00\n\"e\"=hex(2):\n";
  std::mt19937 random(4400);
  for (int round = 0; round < 150; ++round) {
    std::string text = good;
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      size_t at = random() % text.size();
      switch (random() % 3) {
        case 0: text[at] = static_cast<char>(random()); break;
        case 1: text.erase(at, 1 + random() % 6); break;
        default: text.resize(at); break;
      }
    }
    Write(Hkcu(), text);
    winplat::ReloadMachine();
    HKEY key = nullptr;
    LONG r = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\K", 0, KEY_READ, &key);
    EXPECT_TRUE(r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND || r == ERROR_REGISTRY_CORRUPT) << r;
    if (r != ERROR_SUCCESS) continue;
    char name[64];
    BYTE data[64];
    for (DWORD i = 0;; ++i) {
      DWORD nameSize = sizeof name, size = sizeof data;
      if (RegEnumValueA(key, i, name, &nameSize, nullptr, nullptr, data, &size) == ERROR_NO_MORE_ITEMS) break;
      ASSERT_LT(i, 10u);
    }
    RegCloseKey(key);
  }
}

TEST_F(RegistryHive, DumpPrintsBothHivesSorted) {
  // Start from empty hives: a fresh machine already records its shell folders and services.
  ASSERT_EQ(store::DeleteTree(store::Hive::LocalMachine, u"SOFTWARE\\Microsoft"), ERROR_SUCCESS);
  ASSERT_EQ(store::DeleteTree(store::Hive::LocalMachine, u"SYSTEM"), ERROR_SUCCESS);
  ASSERT_EQ(store::DeleteTree(store::Hive::CurrentUser, u"Software\\Microsoft"), ERROR_SUCCESS);
  ASSERT_EQ(store::SetValues(store::Hive::LocalMachine, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\P1",
                             {{u"Port", store::StringValue(u"LPT1:")}, {u"Attributes", store::DwordValue(0x40)}}),
            ERROR_SUCCESS);
  ASSERT_EQ(store::SetValue(store::Hive::CurrentUser, u"Software\\B", u"x", store::DwordValue(1)), ERROR_SUCCESS);
  ASSERT_EQ(store::CreateKey(store::Hive::CurrentUser, u"Software\\a"), ERROR_SUCCESS);
  std::ostringstream out;
  winplat::DumpMachine(out);
  std::string dump = out.str();
  size_t section = dump.find("[registry]\n");
  ASSERT_NE(section, std::string::npos);
  const char* expected =
      "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes]\n"
      "[HKEY_LOCAL_MACHINE\\SYSTEM]\n"
      "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet]\n"
      "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control]\n"
      "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print]\n"
      "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers]\n"
      "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\P1]\n"
      "\"Attributes\"=dword:00000040\n"
      "\"Port\"=\"LPT1:\"\n"
      "[HKEY_CURRENT_USER\\Software]\n"
      "[HKEY_CURRENT_USER\\Software\\a]\n"
      "[HKEY_CURRENT_USER\\Software\\B]\n"
      "\"x\"=dword:00000001\n";
  EXPECT_EQ(dump.substr(section + 11, std::strlen(expected)), expected) << dump;
}

TEST_F(RegistryHive, StoreCallsShareTheHiveWithTheHandleCalls) {
  const auto hive = store::Hive::LocalMachine;
  const std::u16string path = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms";
  ASSERT_EQ(store::SetValue(hive, path, u"Letter", store::DwordValue(1)), ERROR_SUCCESS);
  KeyHolder key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  const char a4[] = "A4";
  ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(a4), sizeof a4), ERROR_SUCCESS);
  store::ValueData value;
  ASSERT_EQ(store::GetValue(hive, path, u"name", &value), ERROR_SUCCESS);
  EXPECT_EQ(store::AsString(value), u"A4");
  std::vector<std::pair<std::u16string, store::ValueData>> values;
  ASSERT_EQ(store::Values(hive, path, &values), ERROR_SUCCESS);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(store::AsDword(values[0].second), 1u);
  EXPECT_EQ(store::DeleteValue(hive, path, u"Missing"), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(store::DeleteTree(hive, u"SYSTEM\\CurrentControlSet"), ERROR_SUCCESS);
  EXPECT_FALSE(store::KeyExists(hive, path));
  EXPECT_EQ(store::GetValue(hive, path, u"Name", &value), ERROR_FILE_NOT_FOUND);
  std::vector<std::u16string> names;
  ASSERT_EQ(store::SubkeyNames(hive, u"SYSTEM", &names), ERROR_SUCCESS);
  EXPECT_TRUE(names.empty());
}

}  // namespace
