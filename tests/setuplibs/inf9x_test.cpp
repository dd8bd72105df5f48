// inf9x on a Windows 98 machine: the printer share and its refusals.
#include <inf9x.h>
#include <winplat/text/codepage.h>
#include <winplat/shell/network_testing.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include <fstream>

#include "setup_lib_fixture.h"

namespace setuplibs {
namespace {

namespace net = winplat::network_testing;

// Fixture for the SharePrinter export: each test starts on a 98 machine with one printer, RV4400
// on LPT1:, and calls the export through share_.
class Inf9x : public SetupLibTest {
 protected:
  std::string Os() const override { return "98"; }
  void SetUp() override {
    SetupLibTest::SetUp();
    net::Reset();
    AddPrinter98("RV4400");
    // The printer is installed before the library is bound, so every test finds RV4400 already
    // there.
    HMODULE inf9x = Load("inf9x.dll");
    ASSERT_NE(inf9x, nullptr);
    share_ = Bind<PFN_SharePrinter>(inf9x, "SharePrinter");
  }
  // The model's printer as the 95/98 setup leaves it (a stand-in driver file).
  void AddPrinter98(const char* name) {
    // The driver file is written before AddPrinterDriverW, whose DRIVER_INFO_2W names this one
    // file as driver, data and config file.
    WriteMachineFile("C:\\WINDOWS\\SYSTEM\\RV449dr.drv", std::string(1, '\0'));
    std::u16string driver = u"Hadrel RV4400", env = u"Windows 4.0", file = u"RV449dr.drv";
    DRIVER_INFO_2W info = {1024, driver.data(), env.data(), file.data(), file.data(), file.data()};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    std::u16string printer = winplat::AnsiToWide(name), port = u"LPT1:", processor = u"WinPrint";
    PRINTER_INFO_2W p = {};
    p.pPrinterName = printer.data();
    p.pPortName = port.data();
    p.pDriverName = driver.data();
    p.pPrintProcessor = processor.data();
    // AddPrinterW refers to the driver only by name, so the driver has to be added first.
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
    ASSERT_NE(h, nullptr) << GetLastError();
    // Only the printer's existence matters to the tests, so its handle is closed at once.
    ClosePrinter(h);
  }
  // Set in SetUp and null until then.
  PFN_SharePrinter share_ = nullptr;
};

TEST_F(Inf9x, SharesThePrinterWithFullAccessAndNoPasswords) {
  // A result of 1 means success; the share's path is expected to be the printer's name.
  ASSERT_EQ(share_("RV4400", "RV4400SH"), 1) << GetLastError();
  auto shares = net::Shares();
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].netName, u"RV4400SH");
  EXPECT_EQ(shares[0].type, static_cast<DWORD>(STYPE_PRINTQ));
  EXPECT_EQ(shares[0].flags, static_cast<DWORD>(SHI50F_FULL));
  EXPECT_EQ(shares[0].path, u"RV4400");
  EXPECT_EQ(shares[0].remark, u"");
  EXPECT_EQ(shares[0].readWritePassword, u"");
  EXPECT_EQ(shares[0].readOnlyPassword, u"");
  // The longest name the record holds.
  EXPECT_EQ(share_("RV4400", "ABCDEFGHIJKL"), 1) << GetLastError();
}

TEST_F(Inf9x, RefusalsMakeNoShare) {
  // The tests expect share names to be compared without regard to case: "taken" is refused as a
  // duplicate of this TAKEN share.
  net::AddShare({u"TAKEN", STYPE_PRINTQ, SHI50F_FULL, u"RV4400", u"", u"", u""});
  struct Case {
    const char* printer;
    const char* share;
    DWORD error;
  } cases[] = {
      {"RV4400", "taken", NERR_DuplicateShare},
      {"RV4400", "ABCDEFGHIJKLM", ERROR_INVALID_PARAMETER},  // 13 characters: over the name field
      {"Nobody", "NOBODY", NERR_UnknownDevDir},
      {"RV4400", "", ERROR_INVALID_PARAMETER},
      {nullptr, "NONE", ERROR_INVALID_PARAMETER},
      {"RV4400", nullptr, ERROR_INVALID_PARAMETER},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.share ? c.share : "(null)");
    // Clearing the error first shows that each refusal sets its own code rather than leaving an
    // earlier one.
    SetLastError(0);
    EXPECT_EQ(share_(c.printer, c.share), 0);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Only the TAKEN share is left, so no refusal added a share.
  EXPECT_EQ(net::Shares().size(), 1u);
}

// The Windows 95/98 server API is not there on NT versions.
TEST_F(Inf9x, NtVersionsHaveNoSuchServer) {
  // share_ stays bound from SetUp, so the same export is called after the machine becomes XP.
  Recreate("xp");
  EXPECT_EQ(share_("RV4400", "RV4400"), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

}  // namespace
}  // namespace setuplibs
