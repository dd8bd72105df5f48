#include <devmode.h>
#include <forms.h>
#include <tables.h>

#include <gtest/gtest.h>

#include <model_printer.h>
#include <winplat/machine/machine.h>

#include <cstring>
#include <vector>

#include "machine_fixture.h"

namespace {

class FormsTest : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    std::string error;
    ASSERT_TRUE(rvinstall::InstallModelPrinter(rvtest::MakeTempFolder("nopackage"), u"RV4400", u"LPT1:", &error))
        << error;
    PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &printer_, &all));
    g_bMetric = TRUE;
  }
  void TearDown() override {
    ClosePrinter(printer_);
    rvtest::MachineTest::TearDown();
  }
  void AddSpoolerForm(const char16_t* name, LONG left, LONG top, LONG cx = 120000, LONG cy = 180000) {
    FORM_INFO_1W f = {};
    f.Flags = FORM_USER;
    f.pName = const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(name));
    f.Size = {cx, cy};
    f.ImageableArea = {left, top, cx, cy};
    ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&f))) << GetLastError();
  }
  HANDLE printer_ = nullptr;
};

TEST_F(FormsTest, ListHoldsTheTablePapersThenTheMarkedForms) {
  DWORD count = 0;
  PFORM_ENTRY list = BuildFormList(printer_, &count, FALSE);
  ASSERT_TRUE(list);
  ASSERT_EQ(count, 13u);
  EXPECT_EQ(list[1].PaperId, 9u);
  EXPECT_EQ(list[1].Info.Size.cx, 210000);
  EXPECT_EQ(list[0].Name[0], 0);  // table rows carry no names without the library
  GlobalFree(list);

  AddSpoolerForm(u"Custom A", 2, 266);
  AddSpoolerForm(u"Foreign", 0, 267);  // not ours: never listed
  AddSpoolerForm(u"Custom B", 2, 268);
  list = BuildFormList(printer_, &count, FALSE);
  ASSERT_EQ(count, 15u);
  EXPECT_EQ(list[13].PaperId, 266u);
  EXPECT_EQ(std::u16string(list[14].Name), u"Custom B");
  EXPECT_EQ(list[14].Info.pName, list[14].Name);
  GlobalFree(list);

  // The next custom id is the first free one; the foreign form's 267 does not count.
  CUSTOMFORM form = {};
  CopyStringZeroFill(form.FormName, u"Custom C", 32);
  form.FormWidth = 100000;
  form.FormHeight = 150000;
  WORD id = 0;
  ASSERT_TRUE(AddCustomForm(printer_, &form, &id));
  EXPECT_EQ(id, 267);
  EXPECT_EQ(form.FormPaperId, 267);

  // Three marked forms into 151 bytes: one record fits, the next needs 76 of the 75 left.
  CUSTOMFORM out[3];
  DWORD bytes = 0, n = 0;
  ASSERT_TRUE(EnumCustomForms(printer_, out, 151, &bytes, &n));
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(bytes, 76u);
  ASSERT_TRUE(EnumCustomForms(printer_, nullptr, 0, &bytes, &n));
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(bytes, 228u);

  form.FormWidth = 110000;
  ASSERT_TRUE(SetCustomForm(printer_, &form));
  ASSERT_TRUE(EnumCustomForms(printer_, out, sizeof out, &bytes, &n));
  EXPECT_EQ(out[2].FormWidth, 110000u);
  EXPECT_EQ(out[2].FormPaperId, 267);
  ASSERT_TRUE(DeleteCustomForm(printer_, form.FormName));
  ASSERT_TRUE(EnumCustomForms(printer_, nullptr, 0, &bytes, &n));
  EXPECT_EQ(n, 2u);
}

TEST_F(FormsTest, NamedListTakesTheTableNamesFromTheResourceLibrary) {
  DWORD count = 0;
  EXPECT_FALSE(BuildFormList(printer_, &count, TRUE));  // no library installed yet
  EXPECT_EQ(count, 0u);
  std::string error;
  ASSERT_TRUE(rvinstall::InstallModelPrinter(rvtest::BuildDir() / "package", u"Second", u"LPT2:", &error)) << error;
  PFORM_ENTRY list = BuildFormList(printer_, &count, TRUE);
  ASSERT_TRUE(list);
  ASSERT_EQ(count, 13u);
  EXPECT_EQ(std::u16string(list[1].Name), u"A4 (210 x 297 mm)");
  EXPECT_EQ(std::u16string(list[9].Name), u"32K (135 x 195 mm)");
  GlobalFree(list);
}

TEST_F(FormsTest, AFullLengthFormNameIsCutToItsField) {
  // Exactly the record, so that reading the name past its 32 characters leaves the allocation.
  auto* form = static_cast<PCUSTOMFORM>(LocalAlloc(LPTR, sizeof(CUSTOMFORM)));
  for (auto& c : form->FormName) c = u'N';
  form->FormWidth = form->FormHeight = 0x00110011;
  form->Unused = 1;
  WORD id = 0;
  ASSERT_TRUE(AddCustomForm(printer_, form, &id));
  form->FormWidth = 120000;
  ASSERT_TRUE(SetCustomForm(printer_, form));
  LocalFree(form);
  DWORD needed = 0, count = 0;
  EnumFormsW(printer_, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> storage(needed);
  ASSERT_TRUE(EnumFormsW(printer_, 1, storage.data(), needed, &needed, &count));
  const auto& last = reinterpret_cast<FORM_INFO_1W*>(storage.data())[count - 1];
  EXPECT_EQ(std::u16string(last.pName), std::u16string(31, u'N'));
  EXPECT_EQ(last.Size.cx, 120000);
}

TEST_F(FormsTest, AddCustomFormStopsWhenTheFormsCannotBeListed) {
  CUSTOMFORM form = {};
  CopyStringZeroFill(form.FormName, u"X", 32);
  form.FormWidth = form.FormHeight = 100000;
  WORD id = 0;
  EXPECT_FALSE(AddCustomForm(reinterpret_cast<HANDLE>(0x7777), &form, &id));
  EXPECT_EQ(id, 0);
}

TEST_F(FormsTest, ValidatePaperFindsClampsOrFallsBack) {
  DRIVER_DEVMODE dm;
  SetDefaultDevmode(&dm, u"RV4400");
  dm.dmPublic.dmPaperSize = 5;
  EXPECT_EQ(ValidatePaper(printer_, &dm), PAPER_FOUND);
  EXPECT_EQ(dm.dmPublic.dmPaperWidth, 2159);
  EXPECT_EQ(dm.dmPublic.dmPaperLength, 3556);

  dm.dmPublic.dmPaperSize = 70;  // no form has it
  EXPECT_EQ(ValidatePaper(printer_, &dm), PAPER_NOT_FOUND);
  EXPECT_EQ(dm.dmPublic.dmPaperSize, 9);
  EXPECT_EQ(dm.dmPublic.dmPaperWidth, 2100);
  g_bMetric = FALSE;
  dm.dmPublic.dmPaperSize = 70;
  EXPECT_EQ(ValidatePaper(printer_, &dm), PAPER_NOT_FOUND);
  EXPECT_EQ(dm.dmPublic.dmPaperSize, 1);
  EXPECT_EQ(dm.dmPublic.dmPaperLength, 2794);

  dm.dmPublic.dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
  dm.dmPublic.dmPaperSize = 256;
  dm.dmPublic.dmPaperWidth = 900;
  dm.dmPublic.dmPaperLength = 5000;
  EXPECT_EQ(ValidatePaper(printer_, &dm), PAPER_USER_CLAMPED);
  EXPECT_EQ(dm.dmPublic.dmPaperWidth, 1000);
  EXPECT_EQ(dm.dmPublic.dmPaperLength, 4200);

  // By name: only a custom form has one.
  AddSpoolerForm(u"Label", 2, 266);
  SetDefaultDevmode(&dm, u"RV4400");
  dm.dmPublic.dmFields = (dm.dmPublic.dmFields | DM_FORMNAME) & ~DM_PAPERSIZE;
  CopyStringZeroFill(dm.dmPublic.dmFormName, u"Label", 32);
  EXPECT_EQ(ValidatePaper(printer_, &dm), PAPER_FOUND);
  EXPECT_EQ(dm.dmPublic.dmPaperSize, 266);
  EXPECT_EQ(dm.dmPublic.dmPaperWidth, 1200);

  // A marked form too large for the record's paper fields is never chosen.
  AddSpoolerForm(u"Banner", 2, 267, 4000000, 180000);
  AddSpoolerForm(u"Scroll", 2, 268, 120000, 3300000);
  g_bMetric = TRUE;
  for (const char16_t* name : {u"Banner", u"Scroll"}) {
    DRIVER_DEVMODE huge;
    SetDefaultDevmode(&huge, u"RV4400");
    huge.dmPublic.dmFields = (huge.dmPublic.dmFields | DM_FORMNAME) & ~DM_PAPERSIZE;
    CopyStringZeroFill(huge.dmPublic.dmFormName, name, 32);
    EXPECT_EQ(ValidatePaper(printer_, &huge), PAPER_NOT_FOUND);
    EXPECT_EQ(huge.dmPublic.dmPaperSize, 9);
    EXPECT_EQ(huge.dmPublic.dmPaperWidth, 2100);
  }

  // A printer whose forms cannot be listed leaves the record alone.
  DRIVER_DEVMODE before = dm;
  EXPECT_EQ(ValidatePaper(reinterpret_cast<HANDLE>(0x7777), &dm), PAPER_NOT_FOUND);
  EXPECT_EQ(std::memcmp(&dm, &before, sizeof dm), 0);
}

class LocaleTest : public rvtest::MachineTest {};

TEST_F(LocaleTest, CountryCodesChooseLetterOrA4) {
  struct Case {
    DWORD country;
    BOOL metric;
  } cases[] = {{1, FALSE},  {2, FALSE},  {49, TRUE},  {50, FALSE}, {52, FALSE}, {59, FALSE},
               {60, TRUE},  {86, TRUE},  {499, TRUE}, {500, FALSE}, {501, FALSE}, {599, FALSE},
               {600, TRUE}, {44, TRUE}};
  for (const auto& c : cases) {
    auto config = winplat::Machine();
    config.countryCode = c.country;
    std::string error;
    ASSERT_TRUE(winplat::WriteMachineIni(config, &error));
    winplat::ReloadMachine();
    EXPECT_EQ(IsMetricLocale(), c.metric) << c.country;
  }
}

}  // namespace
