#include "error_text.h"

#include <win/error.h>

namespace rvtool {
namespace {

struct Words {
  DWORD code;
  const char* text;
};

// The errors the tools' calls give back; the rest are told by number only.
constexpr Words kWords[] = {
    {ERROR_FILE_NOT_FOUND, "the file does not exist"},
    {ERROR_PATH_NOT_FOUND, "the folder does not exist"},
    {ERROR_ACCESS_DENIED, "access is denied"},
    {ERROR_INVALID_HANDLE, "the handle is not valid"},
    {ERROR_NOT_ENOUGH_MEMORY, "not enough memory"},
    {ERROR_OUTOFMEMORY, "not enough memory"},
    {ERROR_INVALID_DATA, "the data is not valid"},
    {ERROR_SHARING_VIOLATION, "the file is in use by another process"},
    {ERROR_FILE_EXISTS, "the file exists already"},
    {ERROR_INVALID_PARAMETER, "an argument is not valid"},
    {ERROR_DISK_FULL, "the disk is full"},
    {ERROR_HANDLE_DISK_FULL, "the disk is full"},
    {ERROR_INVALID_NAME, "the name is not valid"},
    {ERROR_INVALID_LEVEL, "the information level is not valid"},
    {ERROR_MOD_NOT_FOUND, "a library it needs cannot be loaded"},
    {ERROR_PROC_NOT_FOUND, "an entry point it needs is missing"},
    {ERROR_ALREADY_EXISTS, "it exists already"},
    {ERROR_BAD_EXE_FORMAT, "the file is not a program or library this machine can run"},
    {ERROR_REGISTRY_CORRUPT, "the machine's registry is damaged"},
    {ERROR_REGISTRY_IO_FAILED, "the machine's registry cannot be read or written"},
    {ERROR_BAD_DRIVER_LEVEL, "the driver does not support this level"},
    {ERROR_PRINTER_DRIVER_ALREADY_INSTALLED, "the printer driver is installed already"},
    {ERROR_UNKNOWN_PORT, "the port does not exist"},
    {ERROR_UNKNOWN_PRINTER_DRIVER, "the printer driver is not installed"},
    {ERROR_INVALID_PRINTER_NAME, "there is no printer of that name"},
    {ERROR_PRINTER_ALREADY_EXISTS, "a printer of that name exists already"},
    {ERROR_INVALID_DATATYPE, "the data type is unknown"},
    {ERROR_INVALID_ENVIRONMENT, "the environment is unknown"},
    {ERROR_INVALID_FORM_NAME, "there is no form of that name"},
    {ERROR_PRINTER_DELETED, "the printer has been deleted"},
    {ERROR_UNKNOWN_PRINT_MONITOR, "the port monitor is not installed"},
    {ERROR_PRINTER_DRIVER_IN_USE, "the printer driver is in use"},
    {ERROR_PRINT_MONITOR_IN_USE, "the port monitor is in use"},
    {ERROR_PRINTER_HAS_JOBS_QUEUED, "the printer has jobs waiting"},
    {ERROR_PRINTER_NOT_FOUND, "the printer does not exist"},
};

}  // namespace

std::string ErrorText(DWORD code) {
  std::string number = "error " + std::to_string(code);
  for (const Words& w : kWords)
    if (w.code == code) return std::string(w.text) + " (" + number + ")";
  return number;
}

}  // namespace rvtool
