// Printer registration: the language monitor, the USB monitor, the port, the driver and the
// printer with its default and share; the wait for the USB printer; the spooler queries the
// wizard pages share.
#pragma once

#include "install_state.h"

#include <string>
#include <vector>

namespace install {

BOOL RegisterPrinter(InstallJob& job);
BOOL RegisterUsbDriver(InstallJob& job);
// Waits for Plug and Play to add a printer of the model, then gives it the chosen name,
// default and share. Ends early when the job's stop event is set (the wait was cancelled).
UINT UsbWaitWorker(LPVOID job);

struct PrinterRow {
  std::string name, port;
};
// The wait itself, against the printers of the model that were there before.
UINT AdaptNewPrinter(InstallJob& job, const std::vector<PrinterRow>& old);
BOOL IsModelDriverInstalled(const char* driver);
BOOL ModelPrinterNamed(const char* driver, const std::string& printer);
// Whether a local printer of any driver has that name.
BOOL PrinterNamed(const std::string& printer);
std::vector<PrinterRow> ModelPrinters(const char* driver);
BOOL ShareNameExists(const std::string& share);
BOOL MonitorExists(const char* monitor);

BOOL MakeDefaultPrinter(const std::string& printer, int osClass);
BOOL ShareModelPrinter(const std::string& printer, const std::string& share, int osClass);
BOOL RenameModelPrinter(const std::string& from, const std::string& to);
// Deletes the local printer of that name (the one the user agreed to replace).
BOOL DeleteNamedPrinter(const std::string& printer);

}  // namespace install
