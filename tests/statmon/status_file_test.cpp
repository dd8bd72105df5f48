// The query request and its read-back, the 12-second rule and the busy flag, on the driven
// clock.
#include "statmon_fixture.h"

#include <winplat/machine/paths.h>
#include <winplat/spooler/spooler_testing.h>

#include <filesystem>
#include <vector>

using namespace smtest;

namespace {

class QueryTest : public StatmonTest {
 protected:
  void SetUp() override {
    StatmonTest::SetUp();
    AddModelPrinter(u"Hadrel RV4400", u"LPT1:");
  }
  size_t PortJobs() { return winplat::spooler::PortOutput(u"LPT1:").size(); }
};

TEST_F(QueryTest, AnIdleQueueInUserModeGetsAQueryJobAtEveryPoll) {
  ASSERT_EQ(Start(""), SM_RUNNING);  // the first poll ran at start
  EXPECT_EQ(Key(SF_JOB, "QueryJob"), "2093");
  EXPECT_EQ(PortJobs(), 1u) << "the empty query document went through the driver to the port";
  // Once its job has left the queue the query is over, and the next poll asks again.
  Run(3500);
  EXPECT_EQ(Key(SF_JOB, "QueryJob"), "2093");
  EXPECT_EQ(PortJobs(), 2u);
}

void SetOffline(const std::u16string& printer, bool offline) {
  std::u16string name = printer;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(name.data(), &h, &all));
  DWORD needed = 0;
  GetPrinterW(h, 5, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(h, 5, buffer.data(), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_5W*>(buffer.data());
  if (offline) info->Attributes |= PRINTER_ATTRIBUTE_WORK_OFFLINE;
  else info->Attributes &= ~PRINTER_ATTRIBUTE_WORK_OFFLINE;
  ASSERT_TRUE(SetPrinterW(h, 5, buffer.data(), 0)) << GetLastError();
  ClosePrinter(h);
}

TEST_F(QueryTest, APendingQueryGoesStaleAfterTwelveSecondsWithoutReports) {
  ASSERT_EQ(Start(""), SM_RUNNING);
  ASSERT_EQ(Key(SF_JOB, "QueryJob"), "2093");
  // The printer went offline while its query was out, and the cable alert is up, so that
  // nothing reports any more.
  SetOffline(u"Hadrel RV4400", true);
  ASSERT_TRUE(PostMessageA(lmstub::MonitorWindow(), WM_SM_FORCED_REPORT, 0, 126 | (129 << 16)));
  Pump();
  EXPECT_EQ(g_Monitor.CableTextShown, 1u);
  Run(10500);
  EXPECT_EQ(Key(SF_JOB, "QueryJob"), "2093") << "younger than 12 s";
  Run(3500);
  EXPECT_EQ(Key(SF_JOB, "QueryJob"), "0");
  EXPECT_EQ(PortJobs(), 1u);
  SetOffline(u"Hadrel RV4400", false);
}

TEST_F(QueryTest, TheStandInAnswersTheQueryAndPrintingDuringItReadsAsReady) {
  lmstub::QueryAnswerer answerer(u"LPT1:");
  ASSERT_EQ(Start(""), SM_RUNNING);
  ASSERT_TRUE(answerer.Answer(64, 132));
  Pump();
  EXPECT_STREQ(g_Monitor.StatusText, "Ready");
  EXPECT_EQ(Key(SF_BUTTON, "e_ValueCode"), "131");
  EXPECT_EQ(Key(SF_BUTTON, "ButtonStatus"), "205");
  EXPECT_STREQ(g_Monitor.JobName, "none") << "the query's own job is not shown";
  EXPECT_FALSE(answerer.Answer(64, 132)) << "no new job, nothing to answer";
  // Without a pending query the same report is printing.
  lmstub::WriteKey(SF_JOB, "QueryJob", "0");
  Report(64, 131);
  Report(64, 132);
  EXPECT_STREQ(g_Monitor.StatusText, "Printing");
}

TEST_F(QueryTest, NoQueryWhileTheLanguageMonitorIsBusyOrInItsOwnMode) {
  lmstub::WriteKey(SF_JOB, "LMRun", "1");
  ASSERT_EQ(Start(""), SM_RUNNING);
  Run(7000);
  EXPECT_EQ(Key(SF_JOB, "QueryJob"), "");
  EXPECT_EQ(PortJobs(), 0u);
  lmstub::WriteKey(SF_JOB, "LMRun", "0");
  Run(3500);
  EXPECT_EQ(PortJobs(), 1u);
  EndStatusMonitor();
  Pump();
  running_ = false;
  EXPECT_EQ(Key(SF_JOB, "QueryJob"), "0") << "ending abandons the query";

  ASSERT_EQ(Start("QM2093"), SM_RUNNING);
  Run(7000);
  EXPECT_EQ(PortJobs(), 1u) << "the language monitor's own program never queries";
}

TEST_F(QueryTest, AQueuedJobOfTheModelHoldsTheQueryBack) {
  HoldJob(u"Hadrel RV4400", u"Letter");
  ASSERT_EQ(Start(""), SM_RUNNING);
  Run(7000);
  EXPECT_EQ(g_Monitor.ModelJobCount, 1u);
  EXPECT_EQ(Key(SF_JOB, "QueryJob"), "");
  EXPECT_STREQ(g_Monitor.JobName, "Letter");
}

TEST_F(QueryTest, AStatusFileThatCannotBeWrittenDoesNotHoldTheProgram) {
  // A folder where the file should be: nothing can be written there or read back.
  auto file = winplat::ResolveWinPathA(lmstub::StatusFilePath().c_str());
  ASSERT_TRUE(file);
  std::filesystem::create_directories(file->host);
  ASSERT_EQ(Start(""), SM_RUNNING);
  Run(10000);
  EXPECT_TRUE(Running()) << "every poll gave up its query and the program goes on";
  EXPECT_EQ(PortJobs(), 0u) << "no query job without a request the language monitor can read";
  Report(5, 128);
  EXPECT_STREQ(g_Monitor.StatusText, "Front Cover Open") << "reports are still handled";
  std::filesystem::remove_all(file->host);
}

}  // namespace
