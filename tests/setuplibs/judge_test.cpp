// judge's four installation tests on a machine with the model's printer "RV4400" on LPT1:
// (driver "Hadrel RV4400", print processor WinPrint).
#include <judge.h>
#include <model_printer.h>
#include <winplat/process/memory_testing.h>
#include <winplat/shell/shell_services.h>
#include <winplat/spooler/spooler_testing.h>

#include <functional>

#include "setup_lib_fixture.h"

namespace setuplibs {
namespace {

using winplat::memtest::Allocator;

class Judge : public SetupLibTest {
 protected:
  void SetUp() override {
    SetupLibTest::SetUp();
    std::string error;
    ASSERT_TRUE(rvinstall::InstallModelPrinter(rvtest::MakeTempFolder("nopackage"), u"RV4400", u"LPT1:", &error))
        << error;
    HMODULE judge = Load("judge.dll");
    ASSERT_NE(judge, nullptr);
    for (auto* name : {"IsPrinterDriverInstalled", "IsPrinterInstalled", "PrinterPortExists",
                       "IsPrintProcessorInstalled"})
      tests_.push_back(Bind<PFN_JUDGE_TEST>(judge, name));
  }
  void TearDown() override {
    winplat::spooler::InjectEnumerationFault(0, 0);
    winplat::memtest::ClearFailures();
    SetupLibTest::TearDown();
  }
  // A print processor that a setup registered (the spooler's own WinPrint cannot go).
  void AddPrintProcessor(const char* name) {
    std::string key = std::string("SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows NT x86\\"
                                  "Print Processors\\") + name;
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
  }
  static bool PrinterExists(const char* name) {
    HANDLE h = nullptr;
    if (!OpenPrinterA(const_cast<LPSTR>(name), &h, nullptr)) return false;
    ClosePrinter(h);
    return true;
  }
  void DeletePrinterRV4400() {
    PRINTER_DEFAULTSA defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>("RV4400"), &h, &defaults));
    ASSERT_TRUE(DeletePrinter(h));
    ClosePrinter(h);
  }
  std::vector<PFN_JUDGE_TEST> tests_;  // driver, printer, port, print processor
};

enum Export { kDriver, kPrinter, kPort, kProcessor };

// Each object found under a differently cased name, left alone without the delete flag,
// deleted with it, and then reported as absent, the same 0 as a name never installed.
TEST_F(Judge, FindsInAnyCaseAndDeletesOnRequest) {
  struct Case {
    Export test;
    const char* spelling;  // of an installed, deletable object
    std::function<void()> prepare;
  } cases[] = {
      {kPrinter, "rv4400", [] {}},
      // The driver can go now that the printer that used it has gone.
      {kDriver, "HADREL rv4400", [] {}},
      {kPort, "lpt2:", [] {}},
      {kProcessor, "rvproc", [&] { AddPrintProcessor("RVProc"); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.spelling);
    c.prepare();
    auto test = tests_[c.test];
    EXPECT_EQ(test("No Such Object", 0), JUDGE_NOT_FOUND);
    EXPECT_EQ(test("No Such Object", 1), JUDGE_NOT_FOUND);
    EXPECT_EQ(test(c.spelling, 0), JUDGE_FOUND);
    EXPECT_EQ(test(c.spelling, 0), JUDGE_FOUND) << "left in place";
    EXPECT_EQ(test(c.spelling, 1), JUDGE_NOT_FOUND) << "deleted";
    EXPECT_EQ(test(c.spelling, 0), JUDGE_NOT_FOUND) << "gone";
  }
}

// A found object that the spooler refuses to delete stays, reported as -22; a printer the
// caller may not open for deletion as -21.
TEST_F(Judge, ARefusedDeletionLeavesTheObject) {
  struct Case {
    Export test;
    const char* name;
    int result;
  } cases[] = {
      {kDriver, "Hadrel RV4400", JUDGE_DELETE_FAILED},  // RV4400 prints with it
      {kPort, "LPT1:", JUDGE_DELETE_FAILED},            // RV4400 prints to it
      {kProcessor, "WinPrint", JUDGE_DELETE_FAILED},    // the spooler's own
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tests_[c.test](c.name, 1), c.result);
    EXPECT_EQ(tests_[c.test](c.name, 0), JUDGE_FOUND);
  }
  SetAdmin(false);
  EXPECT_EQ(tests_[kPrinter]("RV4400", 1), JUDGE_OPEN_FAILED);
  EXPECT_TRUE(PrinterExists("RV4400"));
}

// A printer that still has a job is only marked for deletion; the call reports it deleted.
TEST_F(Judge, APrinterWithAJobIsMarkedForDeletion) {
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>("RV4400"), &h, nullptr));
  std::u16string document = u"queued";
  DOC_INFO_1W doc = {document.data(), nullptr, nullptr};
  ASSERT_NE(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  EXPECT_EQ(tests_[kPrinter]("RV4400", 1), JUDGE_NOT_FOUND);
  EndDocPrinter(h);
  ClosePrinter(h);
}

// An empty list: not found for drivers and printers, but a failure for ports.
TEST_F(Judge, AnEmptyPortListIsAFailureWhereOtherEmptyListsAreNotFound) {
  DeletePrinterRV4400();
  EXPECT_EQ(tests_[kPrinter]("RV4400", 0), JUDGE_NOT_FOUND);
  EXPECT_EQ(tests_[kDriver]("Hadrel RV4400", 1), JUDGE_NOT_FOUND);
  EXPECT_EQ(tests_[kDriver]("Hadrel RV4400", 0), JUDGE_NOT_FOUND);
  for (auto* port : {"LPT1:", "LPT2:", "LPT3:", "COM1:", "COM2:", "COM3:", "COM4:", "FILE:"})
    ASSERT_TRUE(DeletePortA(nullptr, nullptr, const_cast<LPSTR>(port))) << port;
  EXPECT_EQ(tests_[kPort]("LPT1:", 0), JUDGE_LIST_FAILED);
}

// The size query failing reads as an empty list; the fetch failing is -20, except for the
// print processors, whose unreadable list counts as not found. No failure keeps or frees the
// buffer twice.
TEST_F(Judge, ListFailuresAndAMissingBuffer) {
  struct Case {
    Export test;
    const char* name;
    int sizeQueryFails, fetchFails;
  } cases[] = {
      {kDriver, "Hadrel RV4400", JUDGE_NOT_FOUND, JUDGE_LIST_FAILED},
      {kPrinter, "RV4400", JUDGE_NOT_FOUND, JUDGE_LIST_FAILED},
      {kPort, "LPT1:", JUDGE_LIST_FAILED, JUDGE_LIST_FAILED},
      {kProcessor, "WinPrint", JUDGE_NOT_FOUND, JUDGE_NOT_FOUND},
  };
  size_t before = winplat::memtest::LiveBlocks(Allocator::Global);
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int deleteIt : {0, 1}) {
      winplat::spooler::InjectEnumerationFault(1, RPC_S_SERVER_UNAVAILABLE);
      EXPECT_EQ(tests_[c.test](c.name, deleteIt), c.sizeQueryFails);
      winplat::spooler::InjectEnumerationFault(2, RPC_S_SERVER_UNAVAILABLE);
      EXPECT_EQ(tests_[c.test](c.name, deleteIt), c.fetchFails);
      winplat::memtest::FailNthAllocation(Allocator::Global, 1);
      EXPECT_EQ(tests_[c.test](c.name, deleteIt), JUDGE_NO_BUFFER);
      winplat::memtest::ClearFailures();
    }
    EXPECT_EQ(winplat::memtest::LiveBlocks(Allocator::Global), before);
    // Nothing was deleted on the way.
    EXPECT_EQ(tests_[c.test](c.name, 0), JUDGE_FOUND);
  }
}

}  // namespace
}  // namespace setuplibs
