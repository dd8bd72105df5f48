// The test action "connect the USB printer": what Plug and Play does when the model is
// plugged in. It runs as the system, so the user's rights do not matter.
#include <winplat/spooler/spooler_testing.h>
#include <winplat/text/text.h>

#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

constexpr char16_t kUsbMonitor[] = u"USB Monitor";
constexpr char16_t kUsbPort[] = u"USB001";
constexpr char16_t kModel[] = u"Hadrel RV4400";

// The first free name of Windows' pattern for another printer of a model.
std::u16string NewPrinterName() {
  std::u16string name = kModel;
  for (int copy = 2; FindPrinterName(name); ++copy) name = std::u16string(kModel) + u" (Copy " + FromUtf8(std::to_string(copy)) + u")";
  return name;
}

}  // namespace

bool ConnectUsbPrinter(std::u16string* printer, std::string* error) {
  printer->clear();
  SpoolerLock lock;
  if (!FindMonitor(kUsbMonitor)) {
    *error = "the USB Monitor is not installed";
    return false;
  }
  if (!FindPort(kUsbPort)) {
    LONG status = CreatePort(kUsbMonitor, kUsbPort);
    if (status != ERROR_SUCCESS) {
      *error = "cannot add the port " + ToUtf8(kUsbPort) + ": error " + std::to_string(status);
      return false;
    }
  }
  if (!DriverExists(kModel)) return true;  // the device waits for its driver
  for (auto& name : PrinterNames()) {
    auto driver = StringValue(PrinterKey(name), u"Printer Driver");
    auto ports = PrinterPorts(name);
    if (driver && EqualsNoCase(*driver, kModel) && ports.size() == 1 && EqualsNoCase(ports[0], kUsbPort))
      return true;  // connected before: its printer is there
  }
  std::u16string name = NewPrinterName(), port = kUsbPort, driver = kModel, processor = u"WinPrint",
                 datatype = u"RAW";
  PRINTER_INFO_2W info = {};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  info.pPrintProcessor = processor.data();
  info.pDatatype = datatype.data();
  HANDLE h = AddPrinterAsSystem(&info);
  if (!h) {
    *error = "cannot add the printer: error " + std::to_string(GetLastError());
    return false;
  }
  ClosePrinter(h);
  *printer = name;
  return true;
}

}  // namespace winplat::spooler
