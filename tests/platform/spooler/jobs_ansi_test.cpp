// GetJob and the "A" job calls over the same queue as the wide ones, and the bidirectional
// attribute that a driver's language monitor brings.
#include <winplat/text/codepage.h>

#include "spooler_fixture.h"

namespace {

// Fixture over the base model printer: Hold queues a paused, empty job and returns its id, and
// Attributes reads a printer's level-2 attribute bits.
class JobsAnsiTest : public spooltest::ModelPrinterTest {
 protected:
  // A job held in the queue (paused), named `document`.
  DWORD Hold(HANDLE h, const std::u16string& document) {
    std::u16string doc = document;
    DOC_INFO_1W info = {doc.data(), nullptr, nullptr};
    DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
    // The job is paused before EndDocPrinter, so the ended job stays in the queue instead of
    // printing and later enumerations still find it.
    EXPECT_TRUE(SetJobW(h, id, 0, nullptr, JOB_CONTROL_PAUSE));
    EXPECT_TRUE(EndDocPrinter(h));
    return id;
  }
  DWORD Attributes(const std::u16string& printer) {
    HANDLE h = Open(printer);
    DWORD needed = 0;
    // The first call only learns the needed size, so its expected failure is not checked.
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetPrinterW(h, 2, buffer.data(), needed, &needed));
    ClosePrinter(h);
    // The record's strings point into `buffer`, so only the DWORD attributes are returned before
    // the buffer is freed.
    return reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->Attributes;
  }
};

TEST_F(JobsAnsiTest, EnumJobsAGivesTheQueueInTheAnsiCodePageByTheNeededSizeProtocol) {
  HANDLE h = Open(u"RV4400");
  // A document name outside ASCII checks the round trip through the ANSI code page.
  DWORD first = Hold(h, u"报告 one");
  DWORD second = Hold(h, u"Second");
  // count starts nonzero so the test can see the failed size query reset it to 0.
  DWORD needed = 0, count = 7;
  EXPECT_FALSE(EnumJobsA(h, 0, 10, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(count, 0u);
  std::vector<BYTE> buffer(needed);
  // A buffer one byte short of the reported size still fails.
  EXPECT_FALSE(EnumJobsA(h, 0, 10, 1, buffer.data(), needed - 1, &needed, &count));
  ASSERT_TRUE(EnumJobsA(h, 0, 10, 1, buffer.data(), needed, &needed, &count));
  ASSERT_EQ(count, 2u);
  auto* jobs = reinterpret_cast<JOB_INFO_1A*>(buffer.data());
  EXPECT_EQ(jobs[0].JobId, first);
  EXPECT_EQ(winplat::AnsiToWide(jobs[0].pDocument), u"报告 one");
  EXPECT_STREQ(jobs[0].pPrinterName, "RV4400");
  EXPECT_EQ(jobs[1].JobId, second);
  // Position is 1-based, so the second queued job reports 2.
  EXPECT_EQ(jobs[1].Position, 2u);
  EXPECT_TRUE(jobs[1].Status & JOB_STATUS_PAUSED);
  // From the second job on, one at most.
  ASSERT_TRUE(EnumJobsA(h, 1, 1, 1, buffer.data(), needed, &needed, &count));
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(jobs[0].JobId, second);
  // Level 2 is refused with ERROR_INVALID_LEVEL.
  EXPECT_FALSE(EnumJobsA(h, 0, 1, 2, buffer.data(), needed, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  ClosePrinter(h);
}

TEST_F(JobsAnsiTest, GetJobFindsOneJobAndSetJobAControlsIt) {
  HANDLE h = Open(u"RV4400");
  DWORD id = Hold(h, u"Letter");
  DWORD needed = 0;
  // GetJobW follows the needed-size protocol: with a null buffer it fails with
  // ERROR_INSUFFICIENT_BUFFER and fills in `needed`.
  EXPECT_FALSE(GetJobW(h, id, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> wide(needed);
  ASSERT_TRUE(GetJobW(h, id, 1, wide.data(), needed, &needed));
  EXPECT_EQ(std::u16string(reinterpret_cast<JOB_INFO_1W*>(wide.data())->pDocument), u"Letter");
  // The ANSI size is asked for separately, because converted strings can need a different size
  // than the wide ones.
  EXPECT_FALSE(GetJobA(h, id, 1, nullptr, 0, &needed));
  std::vector<BYTE> ansi(needed);
  ASSERT_TRUE(GetJobA(h, id, 1, ansi.data(), needed, &needed));
  EXPECT_STREQ(reinterpret_cast<JOB_INFO_1A*>(ansi.data())->pDocument, "Letter");
  EXPECT_EQ(reinterpret_cast<JOB_INFO_1A*>(ansi.data())->JobId, id);

  struct BadCase {
    DWORD id, level;
    DWORD error;
  };
  // An id that is not queued fails with ERROR_INVALID_PARAMETER, and level 2 fails with
  // ERROR_INVALID_LEVEL.
  for (auto c : {BadCase{id + 100, 1, ERROR_INVALID_PARAMETER}, BadCase{id, 2, ERROR_INVALID_LEVEL}}) {
    EXPECT_FALSE(GetJobA(h, c.id, c.level, ansi.data(), static_cast<DWORD>(ansi.size()), &needed));
    EXPECT_EQ(GetLastError(), c.error);
  }
  // A control command with level 1 and no record is refused; commands go at level 0.
  EXPECT_FALSE(SetJobA(h, id, 1, nullptr, JOB_CONTROL_RESUME));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  ASSERT_TRUE(SetJobA(h, id, 0, nullptr, JOB_CONTROL_RESUME));
  EXPECT_FALSE(GetJobA(h, id, 1, ansi.data(), static_cast<DWORD>(ansi.size()), &needed)) << "resumed, it printed";
  ClosePrinter(h);
}

TEST_F(JobsAnsiTest, APrinterIsBidirectionalWhenItsDriverNamesALanguageMonitor) {
  // The fixture's printer has bidirectional support because its driver names a language monitor.
  EXPECT_TRUE(Attributes(u"RV4400") & PRINTER_ATTRIBUTE_ENABLE_BIDI);
  // The same files registered as a driver without a monitor.
  std::u16string folder;
  {
    WCHAR dir[MAX_PATH];
    DWORD needed = 0;
    // The spooler reports the driver directory, and the version folder 3 is appended to reach the
    // installed files; sizeof dir is the buffer size in bytes, as the call expects.
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &needed));
    folder = std::u16string(dir) + u"\\3\\";
  }
  std::u16string name = u"Plain", env = u"Windows NT x86", driver = folder + u"RV442dr.dll",
                 data = folder + u"RV442.dat", config = folder + u"RV442pi.dll";
  DRIVER_INFO_3W info = {};
  info.cVersion = 3;
  info.pName = name.data();
  info.pEnvironment = env.data();
  info.pDriverPath = driver.data();
  info.pDataFile = data.data();
  info.pConfigFile = config.data();
  // Registered at level 3 with no pMonitorName, so this driver names no language monitor.
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  std::u16string printer = u"Plain printer", port = u"LPT2:", processor = u"WinPrint";
  PRINTER_INFO_2W p = {};
  p.pPrinterName = printer.data();
  p.pPortName = port.data();
  p.pDriverName = name.data();
  p.pPrintProcessor = processor.data();
  // Bidirectional support is requested when the printer is added, yet the read-back below shows it
  // cleared because the driver has no monitor.
  p.Attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
  ASSERT_TRUE(h);
  ClosePrinter(h);
  EXPECT_FALSE(Attributes(u"Plain printer") & PRINTER_ATTRIBUTE_ENABLE_BIDI) << "nobody answers on its back channel";
  // Switched to the monitor's driver, it may be bidirectional; switched back, it may not.
  h = Open(u"Plain printer");
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  // The whole level-2 record is read and written back, with only the driver name and the bidi flag
  // changed.
  ASSERT_TRUE(GetPrinterW(h, 2, buffer.data(), needed, &needed));
  auto* record = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  std::u16string model = u"Hadrel RV4400";
  // This points the printer at the driver that has a monitor; `model` must stay alive until
  // SetPrinterW has read it.
  record->pDriverName = model.data();
  record->Attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
  ASSERT_TRUE(SetPrinterW(h, 2, buffer.data(), 0));
  EXPECT_TRUE(Attributes(u"Plain printer") & PRINTER_ATTRIBUTE_ENABLE_BIDI);
  // Back on the driver with no monitor: the record still asks for bidi, but the printer drops it.
  record->pDriverName = name.data();
  ASSERT_TRUE(SetPrinterW(h, 2, buffer.data(), 0));
  EXPECT_FALSE(Attributes(u"Plain printer") & PRINTER_ATTRIBUTE_ENABLE_BIDI);
  ClosePrinter(h);
}

}  // namespace
