// Many tool processes on one machine at once: documents printed while printers are added
// (which re-registers the driver and replaces its files). Every job arrives once and whole,
// every printer is there, and no process crashes.
#include <gtest/gtest.h>

#include <win/windows.h>
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

#include <rvjob/job_stream.h>

#include <set>
#include <span>

#include "tool_process.h"

namespace {

using ConcurrencyTest = rvtest::ToolMachineTest;

TEST_F(ConcurrencyTest, PrintsAndPrinterAdditionsAtOnceAllComeThrough) {
  const std::string package = (rvtest::BuildDir() / "package").string();
  const std::vector<std::string> machine = {"RV_MACHINE=" + root_.string()};
  std::vector<rvtest::ToolProcess> running;
  std::vector<std::string> added;
  for (int i = 0; i < 12; ++i) {
    if (i % 3 == 1) {
      added.push_back("Added " + std::to_string(i));
      running.emplace_back(std::vector<std::string>{RVMACHINE, "add-printer", "--package", package, "--name", added.back()},
                           machine);
    } else {
      running.emplace_back(
          std::vector<std::string>{RVPRINT, "--printer", "RV4400", "--doc", "Doc " + std::to_string(i)}, machine);
    }
  }
  std::set<std::string> printedJobs;
  size_t prints = 0;
  for (auto& p : running) {
    auto o = p.Wait();
    EXPECT_EQ(o.signal, 0) << rvtest::Describe(o);
    EXPECT_EQ(o.exitCode, 0) << rvtest::Describe(o);
    if (o.out.rfind("job ", 0) == 0) {
      ++prints;
      printedJobs.insert(o.out.substr(4, o.out.find(' ', 4) - 4));
      EXPECT_NE(o.out.find(" printed"), std::string::npos) << o.out;
    }
  }
  EXPECT_EQ(prints, 8u);
  EXPECT_EQ(printedJobs.size(), prints) << "a job id was given twice";
  auto files = PortFiles();
  ASSERT_EQ(files.size(), printedJobs.size());
  for (auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(printedJobs.count(name.substr(0, name.find('.'))));
    auto check = rvjob::CheckJob(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_FALSE(check.fault) << check.fault->message;
    EXPECT_EQ(check.job.pages.size(), 1u);
  }
  EXPECT_TRUE(SpoolFiles().empty());

  winplat::ReloadMachine();
  DWORD needed = 0, count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count));
  std::set<std::string> printers;
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) printers.insert(winplat::ToUtf8(info[i].pPrinterName));
  EXPECT_TRUE(printers.count("RV4400"));
  for (auto& name : added) EXPECT_TRUE(printers.count(name)) << name;
}

}  // namespace
