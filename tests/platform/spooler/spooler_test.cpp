/*
 * Checks the emulated spooler's forms, access rules, printer records, driver folder and
 * per-printer data against the model printer each test installs on LPT1:. SpoolerTest opens
 * handles with a chosen access mask and switches the machine's admin flag. It also lists forms
 * through the two-call size protocol. PrinterRecordTest keeps one all-access handle for the whole
 * test and rereads the level-2 record into its own storage on request. Most checks pair a call's
 * result with the error it leaves in GetLastError or returns directly.
 */
#include <win/windows.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/machine/registry_store.h>
#include <winplat/text/text.h>

#include <model_printer.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "machine_fixture.h"

namespace {

class SpoolerTest : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    std::string error;
    ASSERT_TRUE(rvinstall::InstallModelPrinter(rvtest::MakeTempFolder("nopackage"), u"RV4400", u"LPT1:", &error))
        << error;
  }
  // Copies the name because OpenPrinterW takes a writable pointer; on failure the error code goes
  // into the test message.
  HANDLE Open(const char16_t* name, ACCESS_MASK access) {
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
    HANDLE h = nullptr;
    std::u16string n = name;
    EXPECT_TRUE(OpenPrinterW(n.data(), &h, &defaults)) << GetLastError();
    return h;
  }
  // Rewrites the machine ini with the new admin flag and reloads it, so the rights apply to
  // handles opened afterwards.
  void SetAdmin(bool admin) {
    auto config = winplat::Machine();
    config.isAdmin = admin;
    std::string error;
    ASSERT_TRUE(winplat::WriteMachineIni(config, &error));
    winplat::ReloadMachine();
  }
  // Expects the sizing call to fail with insufficient buffer, then fills storage. The returned
  // forms point their names into storage, so storage must outlive them.
  std::vector<FORM_INFO_1W> Forms(HANDLE h, std::vector<BYTE>& storage) {
    DWORD needed = 0, count = 0;
    EXPECT_FALSE(EnumFormsW(h, 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    storage.assign(needed, 0);
    EXPECT_TRUE(EnumFormsW(h, 1, storage.data(), needed, &needed, &count));
    auto* f = reinterpret_cast<FORM_INFO_1W*>(storage.data());
    return std::vector<FORM_INFO_1W>(f, f + count);
  }
};

// Builds a user form around a name literal. The pointer is used as is, so the literal must outlive
// the form.
FORM_INFO_1W UserForm(const char16_t* name, LONG cx, LONG cy, RECTL area) {
  FORM_INFO_1W f = {};
  f.Flags = FORM_USER;
  f.pName = const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(name));
  f.Size = {cx, cy};
  f.ImageableArea = area;
  return f;
}

TEST_F(SpoolerTest, FormsListBuiltinsThenUserFormsWithTheirArea) {
  HANDLE h = Open(u"RV4400", PRINTER_ACCESS_USE);
  std::vector<BYTE> storage;
  auto builtins = Forms(h, storage);
  // Sizes are in thousandths of a millimetre, so 210000 is 210 mm, and the ninth built-in is A4.
  ASSERT_GT(builtins.size(), 40u);
  EXPECT_EQ(std::u16string(builtins[0].pName), u"Letter");
  EXPECT_EQ(builtins[8].Size.cx, 210000);  // A4
  EXPECT_EQ(builtins[8].Flags, static_cast<DWORD>(FORM_BUILTIN));

  // 100000 by 150000 is 100 by 150 mm. The area's left and top come back unchanged after the add.
  auto custom = UserForm(u"Card 100x150", 100000, 150000, {2, 266, 100000, 150000});
  ASSERT_TRUE(AddFormW(h, 1, reinterpret_cast<LPBYTE>(&custom)));
  auto forms = Forms(h, storage);
  ASSERT_EQ(forms.size(), builtins.size() + 1);
  EXPECT_EQ(std::u16string(forms.back().pName), u"Card 100x150");
  EXPECT_EQ(forms.back().ImageableArea.left, 2);
  EXPECT_EQ(forms.back().ImageableArea.top, 266);

  // Duplicates (any case), built-ins and bad sizes are refused.
  auto dup = UserForm(u"CARD 100X150", 1, 1, {});
  EXPECT_FALSE(AddFormW(h, 1, reinterpret_cast<LPBYTE>(&dup)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  // A built-in name cannot be added as a user form, and further down it cannot be deleted either.
  auto a4 = UserForm(u"A4", 1, 1, {});
  EXPECT_FALSE(AddFormW(h, 1, reinterpret_cast<LPBYTE>(&a4)));
  // A zero width is a bad size.
  auto zero = UserForm(u"Zero", 0, 10, {});
  EXPECT_FALSE(AddFormW(h, 1, reinterpret_cast<LPBYTE>(&zero)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_SIZE));
  EXPECT_FALSE(DeleteFormW(h, const_cast<LPWSTR>(u"A4")));
  EXPECT_FALSE(DeleteFormW(h, const_cast<LPWSTR>(u"Nothing")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));

  auto changed = UserForm(u"Card 100x150", 120000, 150000, {2, 266, 120000, 150000});
  // SetFormW finds the form by a lowercase name and takes the new 120 mm width.
  ASSERT_TRUE(SetFormW(h, const_cast<LPWSTR>(u"card 100x150"), 1, reinterpret_cast<LPBYTE>(&changed)));
  forms = Forms(h, storage);
  EXPECT_EQ(forms.back().Size.cx, 120000);
  ASSERT_TRUE(DeleteFormW(h, const_cast<LPWSTR>(u"Card 100x150")));
  EXPECT_EQ(Forms(h, storage).size(), builtins.size());

  // A short buffer is refused with the size, and nothing is written.
  DWORD needed = 0, count = 0;
  // The buffer is filled with 0xEE first, so an unchanged first byte shows that nothing was
  // written.
  std::vector<BYTE> small(64, 0xEE);
  EXPECT_FALSE(EnumFormsW(h, 1, small.data(), 64, &needed, &count));
  EXPECT_EQ(small[0], 0xEE);
  // Level 2 is refused as an unknown level.
  EXPECT_FALSE(EnumFormsW(h, 2, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  ClosePrinter(h);
}

TEST_F(SpoolerTest, NonAdminUsersCannotChangeFormsPrintersOrData) {
  // The admin flag is cleared before opening, so the handle has only use rights.
  SetAdmin(false);
  HANDLE h = Open(u"RV4400", PRINTER_ACCESS_USE);
  auto form = UserForm(u"Mine", 100000, 100000, {2, 266, 100000, 100000});
  EXPECT_FALSE(AddFormW(h, 1, reinterpret_cast<LPBYTE>(&form)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  DWORD value = 1;
  // SetPrinterDataW returns its error code instead of setting the last error.
  EXPECT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"X"), REG_DWORD, reinterpret_cast<LPBYTE>(&value), 4),
            static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ClosePrinter(h);
  PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE denied = nullptr;
  // A non-admin asking for all access is refused when opening.
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &denied, &all));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(SpoolerTest, PrinterRecordsAndHandles) {
  HANDLE h = Open(u"rv4400", PRINTER_ALL_ACCESS);  // names match without regard to case
  DWORD needed = 0;
  // The sizing call fails and puts the size in needed; the filled record's strings point into
  // buffer.
  EXPECT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, buffer.data(), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  EXPECT_EQ(std::u16string(info->pPrinterName), u"RV4400");
  EXPECT_EQ(std::u16string(info->pDriverName), u"Hadrel RV4400");
  EXPECT_EQ(std::u16string(info->pPortName), u"LPT1:");
  EXPECT_TRUE(info->Attributes & PRINTER_ATTRIBUTE_LOCAL);

  // Share it through level 2, then read level 5 and level 1.
  std::u16string share = u"RVSHARE";
  // Setting the share name and the shared attribute together shares the printer.
  info->pShareName = share.data();
  info->Attributes |= PRINTER_ATTRIBUTE_SHARED;
  ASSERT_TRUE(SetPrinterW(h, 2, buffer.data(), 0));
  // SET_STATUS takes the status in the pointer argument itself, cast to an address.
  ASSERT_TRUE(SetPrinterW(h, 0, reinterpret_cast<LPBYTE>(static_cast<uintptr_t>(PRINTER_STATUS_PAPER_OUT)),
                          PRINTER_CONTROL_SET_STATUS));
  std::vector<BYTE> five(512);
  ASSERT_TRUE(GetPrinterW(h, 5, five.data(), 512, &needed));
  auto* p5 = reinterpret_cast<PRINTER_INFO_5W*>(five.data());
  EXPECT_TRUE(p5->Attributes & PRINTER_ATTRIBUTE_SHARED);
  // Either outcome is accepted here, since only the needed size is used.
  ASSERT_TRUE(GetPrinterW(h, 2, nullptr, 0, &needed) || GetLastError() == ERROR_INSUFFICIENT_BUFFER);
  buffer.assign(needed, 0);
  ASSERT_TRUE(GetPrinterW(h, 2, buffer.data(), needed, &needed));
  info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  EXPECT_EQ(std::u16string(info->pShareName), u"RVSHARE");
  EXPECT_EQ(info->Status, static_cast<DWORD>(PRINTER_STATUS_PAPER_OUT));

  // Enumeration sees both printers after a second one is added.
  PRINTER_INFO_2W second = {};
  std::u16string name2 = u"Second", port = u"LPT2:", driver = u"Hadrel RV4400", proc = u"WinPrint";
  second.pPrinterName = name2.data();
  second.pPortName = port.data();
  second.pDriverName = driver.data();
  second.pPrintProcessor = proc.data();
  HANDLE h2 = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&second));
  ASSERT_TRUE(h2);
  // Adding the same record again fails because the name is taken.
  EXPECT_FALSE(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&second)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_ALREADY_EXISTS));
  std::u16string unknown = u"No Such Driver";
  // A fresh name with an unknown driver fails on the driver instead.
  second.pDriverName = unknown.data();
  std::u16string name3 = u"Third";
  second.pPrinterName = name3.data();
  EXPECT_FALSE(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&second)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
  DWORD count = 0;
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 1, nullptr, 0, &needed, &count));
  std::vector<BYTE> list(needed);
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 1, list.data(), needed, &needed, &count));
  EXPECT_EQ(count, 2u);

  // A deleted printer's handles go stale; a closed handle is gone.
  ASSERT_TRUE(DeletePrinter(h2));
  // After DeletePrinter the same handle can no longer read the record.
  EXPECT_FALSE(GetPrinterW(h2, 2, nullptr, 0, &needed));
  ClosePrinter(h2);
  ASSERT_TRUE(ClosePrinter(h));
  // A second close of the same handle fails with invalid handle.
  EXPECT_FALSE(ClosePrinter(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  HANDLE none = nullptr;
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Missing"), &none, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(SpoolerTest, DriverFilesMustLieInTheDriverFolder) {
  DWORD needed = 0;
  WCHAR dir[MAX_PATH];
  // The size is passed in bytes; with a null environment the folder is the x86 one.
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &needed));
  EXPECT_EQ(winplat::ToUtf8(dir), "C:\\WINDOWS\\system32\\spool\\DRIVERS\\W32X86");
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, const_cast<LPWSTR>(u"Windows IA64"), 1,
                                          reinterpret_cast<LPBYTE>(dir), sizeof dir, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));

  HANDLE h = Open(u"RV4400", PRINTER_ACCESS_USE);
  // Level 3 adds the dependent files and the monitor name to the driver's record.
  EXPECT_FALSE(GetPrinterDriverW(h, nullptr, 3, nullptr, 0, &needed));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 3, buffer.data(), needed, &needed));
  auto* info = reinterpret_cast<DRIVER_INFO_3W*>(buffer.data());
  EXPECT_EQ(winplat::ToUtf8(info->pDriverPath), "C:\\WINDOWS\\system32\\spool\\DRIVERS\\W32X86\\3\\RV442dr.dll");
  EXPECT_EQ(winplat::ToUtf8(info->pConfigFile), "C:\\WINDOWS\\system32\\spool\\DRIVERS\\W32X86\\3\\RV442pi.dll");
  EXPECT_EQ(std::u16string(info->pMonitorName), u"Hadrel RV4400 Language Monitor");
  std::vector<std::u16string> deps;
  // pDependentFiles is a list of strings ended by an empty one. Each step skips one string and its
  // terminator.
  for (const WCHAR* p = info->pDependentFiles; *p; p += winplat::WideLength(p) + 1) deps.emplace_back(p);
  ASSERT_EQ(deps.size(), 4u);
  EXPECT_EQ(winplat::ToUtf8(winplat::WinLeaf(deps[1])), "RV442rc.dll");
  ClosePrinter(h);

  // A driver whose files are missing is refused.
  DRIVER_INFO_2W missing = {};
  std::u16string name = u"Broken", file = u"NOPE.DLL";
  missing.cVersion = 3;
  missing.pName = name.data();
  missing.pDriverPath = missing.pDataFile = missing.pConfigFile = file.data();
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&missing)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(SpoolerTest, PrinterDataKeysSizesAndEnumeration) {
  HANDLE admin = Open(u"RV4400", PRINTER_ALL_ACCESS);
  HANDLE user = Open(u"RV4400", PRINTER_ACCESS_USE);
  // 20 bytes: the first five are set and the rest are zero.
  BYTE blob[20] = {1, 2, 3, 4, 5};
  EXPECT_EQ(SetPrinterDataW(admin, const_cast<LPWSTR>(u"PrinterData"), REG_BINARY, blob, sizeof blob), 0u);
  EXPECT_EQ(SetPrinterDataW(user, const_cast<LPWSTR>(u"PrinterData"), REG_BINARY, blob, sizeof blob),
            static_cast<DWORD>(ERROR_ACCESS_DENIED));

  DWORD type = 0, needed = 0;
  BYTE out[20] = {};
  // A 4-byte buffer is too short: the call returns more data, and needed gives the full 20.
  EXPECT_EQ(GetPrinterDataW(user, const_cast<LPWSTR>(u"PrinterData"), &type, out, 4, &needed),
            static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(needed, 20u);
  // The value name matches without regard to case.
  EXPECT_EQ(GetPrinterDataW(user, const_cast<LPWSTR>(u"printerdata"), &type, out, 20, &needed), 0u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(out[4], 5);
  EXPECT_EQ(GetPrinterDataW(user, const_cast<LPWSTR>(u"Missing"), &type, out, 20, &needed),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The default key of the Ex calls is the same place.
  EXPECT_EQ(GetPrinterDataExW(user, u"PrinterDriverData", u"PrinterData", &type, out, 20, &needed), 0u);

  const char16_t* key = u"\\HPresetRoot\\CurrentSetting";
  std::u16string text = u"Draft";
  // Name is stored as Draft plus its terminator: (5 + 1) * 2 = 12 bytes.
  EXPECT_EQ(SetPrinterDataExW(admin, key, u"Name", REG_SZ, reinterpret_cast<LPBYTE>(text.data()),
                              static_cast<DWORD>((text.size() + 1) * 2)),
            0u);
  DWORD one = 1;
  EXPECT_EQ(SetPrinterDataExW(admin, key, u"Count", REG_DWORD, reinterpret_cast<LPBYTE>(&one), 4), 0u);
  // A key that climbs out with .. is refused as a bad parameter.
  EXPECT_EQ(SetPrinterDataExW(admin, u"..\\..\\Other", u"X", REG_DWORD, reinterpret_cast<LPBYTE>(&one), 4),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DWORD count = 0;
  // The sizing call returns more data. The filled buffer lists the values in the order they were
  // set, Name then Count.
  EXPECT_EQ(EnumPrinterDataExW(user, key, nullptr, 0, &needed, &count), static_cast<DWORD>(ERROR_MORE_DATA));
  std::vector<BYTE> values(needed);
  ASSERT_EQ(EnumPrinterDataExW(user, key, values.data(), needed, &needed, &count), 0u);
  ASSERT_EQ(count, 2u);
  auto* v = reinterpret_cast<PRINTER_ENUM_VALUESW*>(values.data());
  EXPECT_EQ(std::u16string(v[0].pValueName), u"Name");
  EXPECT_EQ(std::u16string(reinterpret_cast<LPWSTR>(v[0].pData)), u"Draft");
  EXPECT_EQ(v[1].dwType, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(DeletePrinterDataExW(admin, key, u"Count"), 0u);
  // A second delete of the same value finds nothing.
  EXPECT_EQ(DeletePrinterDataExW(admin, key, u"Count"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A value without data is a value too, in both forms.
  ASSERT_EQ(SetPrinterDataExW(admin, key, u"Empty", REG_BINARY, nullptr, 0), 0u);
  // Count is gone, so the key now holds Name and then Empty, which has no bytes.
  EXPECT_EQ(EnumPrinterDataExW(user, key, nullptr, 0, &needed, &count), static_cast<DWORD>(ERROR_MORE_DATA));
  values.assign(needed, 0);
  ASSERT_EQ(EnumPrinterDataExW(user, key, values.data(), needed, &needed, &count), 0u);
  ASSERT_EQ(count, 2u);
  v = reinterpret_cast<PRINTER_ENUM_VALUESW*>(values.data());
  EXPECT_EQ(std::u16string(v[1].pValueName), u"Empty");
  EXPECT_EQ(v[1].dwType, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(v[1].cbData, 0u);
  // The A form on the same key also counts 2 and reports Empty with 0 bytes.
  EXPECT_EQ(EnumPrinterDataExA(user, "\\HPresetRoot\\CurrentSetting", nullptr, 0, &needed, &count),
            static_cast<DWORD>(ERROR_MORE_DATA));
  values.assign(needed, 0);
  ASSERT_EQ(EnumPrinterDataExA(user, "\\HPresetRoot\\CurrentSetting", values.data(), needed, &needed, &count), 0u);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(reinterpret_cast<PRINTER_ENUM_VALUESA*>(values.data())[1].cbData, 0u);
  // A key that does not exist fails already on the sizing call.
  EXPECT_EQ(EnumPrinterDataExW(user, u"NoSuchKey", nullptr, 0, &needed, &count),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ClosePrinter(admin);
  ClosePrinter(user);
}

TEST_F(SpoolerTest, AccessFollowsWhatTheUserMayHave) {
  // Each case sets the admin flag, opens with a mask, and checks whether the open works and
  // whether the handle can set data. A non-admin opens only with read or use rights. An admin
  // asking only for PRINTER_READ still cannot set data, so the rights come from the mask
  // requested.
  struct Case {
    ACCESS_MASK access;
    bool admin, opens, administers;
  } cases[] = {
      {PRINTER_ACCESS_USE, false, true, false},  {PRINTER_READ, false, true, false},
      {PRINTER_EXECUTE, false, true, false},     {GENERIC_READ, false, true, false},
      {PRINTER_ALL_ACCESS, false, false, false}, {PRINTER_ACCESS_ADMINISTER, false, false, false},
      {GENERIC_ALL, false, false, false},        {0x00040000 /* WRITE_DAC */, false, false, false},
      {GENERIC_ALL, true, true, true},           {PRINTER_READ, true, true, false},
  };
  DWORD one = 1;
  for (const auto& c : cases) {
    // The trace names the mask in hex and the kind of user, for failures inside the loop.
    SCOPED_TRACE(testing::Message() << std::hex << c.access << (c.admin ? " admin" : " user"));
    SetAdmin(c.admin);
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, c.access};
    HANDLE h = nullptr;
    ASSERT_EQ(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &h, &defaults) != FALSE, c.opens);
    if (!c.opens) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
      // A refused open leaves no handle to close.
      continue;
    }
    EXPECT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"Probe"), REG_DWORD, reinterpret_cast<LPBYTE>(&one), 4),
              c.administers ? 0u : static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ClosePrinter(h);
  }
}

TEST_F(SpoolerTest, AServerHandleNeverReachesAPrintersData) {
  // The value is set through a printer handle first, so it exists when the server handle tries to
  // reach it.
  HANDLE admin = Open(u"RV4400", PRINTER_ALL_ACCESS);
  DWORD one = 1;
  ASSERT_EQ(SetPrinterDataW(admin, const_cast<LPWSTR>(u"Kept"), REG_DWORD, reinterpret_cast<LPBYTE>(&one), 4), 0u);
  // An empty name opens the server itself.
  HANDLE server = Open(u"", SERVER_ALL_ACCESS);
  const char16_t* key = u"RV4400\\PrinterDriverData";
  // The server handle is refused with invalid handle even though the key names this printer's
  // data.
  EXPECT_EQ(DeletePrinterDataExW(server, key, u"Kept"), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  DWORD needed = 0, count = 0;
  EXPECT_EQ(EnumPrinterDataExW(server, key, nullptr, 0, &needed, &count), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  DWORD type = 0, value = 0;
  // The value is still readable afterwards, so the refused delete removed nothing.
  EXPECT_EQ(GetPrinterDataW(admin, const_cast<LPWSTR>(u"Kept"), &type, reinterpret_cast<LPBYTE>(&value), 4, &needed),
            0u);
  ClosePrinter(server);
  ClosePrinter(admin);
}

class PrinterRecordTest : public SpoolerTest {
 protected:
  // The handle opened here is closed in TearDown, before the base tears the machine down.
  void SetUp() override {
    SpoolerTest::SetUp();
    h_ = Open(u"RV4400", PRINTER_ALL_ACCESS);
  }
  void TearDown() override {
    ClosePrinter(h_);
    SpoolerTest::TearDown();
  }
  // The printer's level-2 record, in storage_.
  PRINTER_INFO_2W* Info2() {
    DWORD needed = 0;
    GetPrinterW(h_, 2, nullptr, 0, &needed);
    storage_.assign(needed, 0);
    EXPECT_TRUE(GetPrinterW(h_, 2, storage_.data(), needed, &needed));
    return reinterpret_cast<PRINTER_INFO_2W*>(storage_.data());
  }
  // All-access handle to the model printer, held for the whole test.
  HANDLE h_ = nullptr;
  // Backs the record Info2 returns, strings included.
  std::vector<BYTE> storage_;
};

TEST_F(PrinterRecordTest, ARenameKeepsNestedDataAndRefusesBadNames) {
  std::u16string text = u"Draft";
  // Data in a nested key is written before any rename is tried.
  ASSERT_EQ(SetPrinterDataExW(h_, u"Presets\\Saved\\First", u"Name", REG_SZ, reinterpret_cast<LPBYTE>(text.data()),
                              static_cast<DWORD>((text.size() + 1) * 2)),
            0u);
  // Names with a backslash, a comma or '!' are refused; the record is fetched again for each one.
  for (const char16_t* bad : {u"Left\\Right", u"A,B", u"Bang!"}) {
    std::u16string name = bad;
    auto* info = Info2();
    info->pPrinterName = name.data();
    EXPECT_FALSE(SetPrinterW(h_, 2, storage_.data(), 0)) << winplat::ToUtf8(bad);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  }
  std::u16string renamed = u"Renamed";
  auto* info = Info2();
  EXPECT_EQ(std::u16string(info->pPrinterName), u"RV4400");
  info->pPrinterName = renamed.data();
  ASSERT_TRUE(SetPrinterW(h_, 2, storage_.data(), 0));
  WCHAR out[16] = {};
  DWORD type = 0, needed = 0;
  // The nested value is read back through the same handle under the new name.
  EXPECT_EQ(GetPrinterDataExW(h_, u"Presets\\Saved\\First", u"Name", &type, reinterpret_cast<LPBYTE>(out), sizeof out,
                              &needed),
            0u);
  EXPECT_EQ(std::u16string(out), u"Draft");
}

TEST_F(PrinterRecordTest, DeviceModesThatAreNoneAreNeitherTakenNorHandedOut) {
  // A DEVMODEW followed by 4 bytes of driver extra. dmSize and dmDriverExtra tell the spooler that
  // the 4 trailing bytes belong to it.
  std::vector<BYTE> good(sizeof(DEVMODEW) + 4, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(good.data());
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = 4;
  dm->dmCopies = 7;
  auto* info = Info2();
  info->pDevMode = dm;
  ASSERT_TRUE(SetPrinterW(h_, 2, storage_.data(), 0));

  // A record claiming less than any device mode fails and leaves the stored default alone.
  DEVMODEW bad = {};
  bad.dmSize = 100;
  info = Info2();
  info->pDevMode = &bad;
  EXPECT_FALSE(SetPrinterW(h_, 2, storage_.data(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  info = Info2();
  ASSERT_TRUE(info->pDevMode);
  EXPECT_EQ(info->pDevMode->dmCopies, 7);

  // A damaged stored value is not handed out: short, or claiming too little or too much.
  struct Stored {
    size_t bytes;
    WORD size, extra;
  } damaged[] = {{120, 100, 0}, {220, 100, 0}, {220, 220, 4}};
  // The value is written straight into the printer's registry key, so SetPrinterW's checks do not
  // run on it.
  auto key = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\RV4400";
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.bytes);
    winplat::registry::ValueData value;
    value.type = REG_BINARY;
    value.data.assign(d.bytes, 0);
    // Offsets 68 and 70 hold dmSize and dmDriverExtra in DEVMODEW, after the 64-byte device name
    // and two version words.
    std::memcpy(value.data.data() + 68, &d.size, 2);
    std::memcpy(value.data.data() + 70, &d.extra, 2);
    ASSERT_EQ(winplat::registry::SetValue(winplat::registry::Hive::LocalMachine, key, u"Default DevMode", value), 0);
    // For each damaged value, Info2 comes back without a device mode.
    EXPECT_FALSE(Info2()->pDevMode);
  }
}

}  // namespace
