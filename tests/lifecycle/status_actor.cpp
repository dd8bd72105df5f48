// The status monitor's part of the package's life, as its own process on the machine of
// RV_MACHINE (the monitor needs its own resources, which the installer's test cannot hold
// beside the installer's): a job of the printer is being printed, the language monitor
// reports a paper jam, the monitor shows it, and the user deletes the job through the
// monitor's question. Writes the dialog and the question as PNG into the folder given.
//   life_status PRINTER FOLDER
#include <lm_stub.h>
#include <owned_window.h>
#include <statmon.h>
#include <statmon_ids.h>

#include <rvpng/png_writer.h>
#include <win/test_robot.h>
#include <winplat/machine/clock.h>
#include <winplat/text/text.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int g_failures = 0;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "life_status: %s\n", what);
  ++g_failures;
}

void Picture(HWND window, const std::string& file) {
  winplat::user::testing::Image image;
  Check(win::test::Robot(window).Render(&image), "the window does not render");
  rvpng::RgbImage rgb{static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height), image.pixels.data(),
                      static_cast<size_t>(image.width)};
  std::string error;
  Check(rvpng::Write(file, rgb, &error), error.c_str());
}

DWORD QueuedJobs(HANDLE printer) {
  DWORD needed = 0, count = 0;
  EnumJobsW(printer, 0, 100, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed + 1);
  if (!EnumJobsW(printer, 0, 100, 1, buffer.data(), needed, &needed, &count)) return 0;
  return count;
}

bool Pump(int* exitCode) {
  if (PumpStatusMonitor(exitCode)) return true;
  EndStatusMonitor();
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: life_status PRINTER FOLDER\n");
    return 2;
  }
  winplat::clock_testing::Drive();
  std::u16string printer = winplat::FromUtf8(argv[1]);
  const std::string folder = argv[2];
  HANDLE h = nullptr;
  if (!OpenPrinterW(printer.data(), &h, nullptr)) {
    std::fprintf(stderr, "life_status: cannot open the printer %s: error %lu\n", argv[1], static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  // The job the printer works on when it jams: spooled, held at the printer.
  std::u16string document = u"Letter";
  DOC_INFO_1W doc = {document.data(), nullptr, nullptr};
  DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
  Check(job != 0, "the job does not start");
  Check(SetJobW(h, job, 0, nullptr, JOB_CONTROL_PAUSE), "the job cannot be held");
  Check(EndDocPrinter(h), "the job does not end");
  Check(QueuedJobs(h) == 1, "the job is not in the queue");

  // The language monitor, busy with the job, names the printer and starts the monitor.
  Check(lmstub::WritePrinterName(printer), "the status file cannot be written");
  lmstub::WriteKey(SF_JOB, "LMRun", "1");
  int code = StartStatusMonitor(GetModuleHandleA(nullptr), "QM2093");
  Check(code == SM_RUNNING, "the status monitor does not start");
  if (code != SM_RUNNING) return 1;
  Pump(&code);
  Check(lmstub::Report(33, 128), "the monitor's window takes no report");
  Pump(&code);
  HWND dialog = g_Monitor.Dialog;
  Check(dialog && IsWindowVisible(dialog), "the jam shows no status dialog");
  if (!dialog) return 1;
  char text[256] = {};
  GetWindowTextA(GetDlgItem(dialog, IDC_STATUS_TEXT), text, sizeof text);
  Check(std::string(text).find("jam") != std::string::npos, "the dialog does not tell of the jam");
  Picture(dialog, folder + "/status-jam.png");

  win::test::Robot robot(dialog);
  Check(robot.Click(IDC_DELETE), "Delete job cannot be clicked");
  HWND question = smtest::OwnedBy(dialog);
  Check(question != nullptr, "Delete job asks nothing");
  if (!question) return 1;
  Picture(question, folder + "/status-delete-job.png");
  Check(win::test::Robot(question).Click(IDC_ANSWER_YES), "Yes cannot be clicked");
  Pump(&code);
  Check(QueuedJobs(h) == 0, "the queue is not empty after the job was deleted");
  // The language monitor is done with the printer and asks the monitor to close.
  Check(lmstub::RequestClose(), "the monitor's window takes no close request");
  bool running = true;
  for (int i = 0; i < 100 && running; ++i) {
    running = Pump(&code);
    if (running) winplat::clock_testing::Advance(100);
  }
  Check(!running, "the monitor does not end when the language monitor asks");
  if (running) EndStatusMonitor();
  ClosePrinter(h);
  return g_failures ? 1 : 0;
}
