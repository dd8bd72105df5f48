// Test hooks of the spooler.
#pragma once

#include <win/base.h>

#include <filesystem>
#include <string>
#include <vector>

namespace winplat::spooler {

enum class WriteFault { None, Fail, Short };

// The k-th WritePrinter from now (1 = the next) fails, or writes only half of its bytes. Only
// the call fails, for tests of how a driver takes it: the job itself loses nothing and stays
// deliverable (a real failed write holds the job back).
void InjectWriteFault(int k, WriteFault fault);
void ClearWriteFaults();

// The k-th enumeration from now (1 = the next) of printers, drivers, monitors, ports or print
// processors fails with `error`, in either character set; 0 cancels. A size query counts as
// one call, the fetch after it as the next.
void InjectEnumerationFault(int k, DWORD error);

// The transceiver calls (XcvData) this process made since the machine was loaded, in order:
// the monitor, the command, the input bytes as the monitor received them and its status.
struct XcvCall {
  std::u16string monitor, command;
  std::vector<BYTE> input;
  DWORD status = 0;
};
std::vector<XcvCall> XcvCalls();

// The files a port has received, in job order: ports/<port>/<job id>.prn in the machine folder.
std::vector<std::filesystem::path> PortOutput(const std::u16string& port);

// Connects the model's USB printer, as Plug and Play does: the USB monitor (once installed)
// gets the port USB001, and when the driver "Hadrel RV4400" is installed and no printer of it
// prints to that port yet, a printer of it is added there, named as Windows names it
// ("Hadrel RV4400", else "Hadrel RV4400 (Copy 2)", ...). *printer receives that name, empty
// when none was added. False with a message when the USB monitor is missing.
bool ConnectUsbPrinter(std::u16string* printer, std::string* error);

}  // namespace winplat::spooler
