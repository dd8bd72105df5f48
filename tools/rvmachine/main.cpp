// rvmachine: creates and inspects simulated machines.
#include <model_printer.h>
#include <package_layout.h>
#include <system_tools.h>
#include <winplat/dump.h>
#include <winplat/machine.h>
#include <winplat/pending_file_ops.h>
#include <winplat/shell_session.h>
#include <winplat/spooler_testing.h>
#include <winplat/text.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

int Usage() {
  std::cerr << "usage: rvmachine [--machine DIR] create [--os 95|98|me|nt4|2000|xp|vista]\n"
               "       rvmachine [--machine DIR] dump\n"
               "       rvmachine [--machine DIR] add-printer --package DIR [--name NAME] [--port PORT]\n"
               "       rvmachine [--machine DIR] reboot\n"
               "       rvmachine [--machine DIR] logon [--wait]\n"
               "       rvmachine [--machine DIR] connect-usb\n"
               "       rvmachine [--machine DIR] install-system-tools --from DIR\n"
               "       rvmachine [--machine DIR] lay-out-package --package DIR [--to WINPATH]\n"
               "The machine folder is DIR, else $RV_MACHINE, else ./machine.\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  if (i + 1 < argc && std::strcmp(argv[i], "--machine") == 0) {
    setenv("RV_MACHINE", argv[i + 1], 1);
    i += 2;
  }
  if (i >= argc) return Usage();
  std::string command = argv[i++];
  if (command == "create") {
    std::string os = "xp";
    for (; i < argc; ++i) {
      if (std::strcmp(argv[i], "--os") == 0 && i + 1 < argc) os = argv[++i];
      else return Usage();
    }
    const char* env = std::getenv("RV_MACHINE");
    std::string error;
    if (!winplat::CreateMachineFolder(env && *env ? env : "machine", os, &error)) {
      std::cerr << "rvmachine: " << error << "\n";
      return 1;
    }
    winplat::ReloadMachine();
    return 0;
  }
  if (command == "dump") {
    if (i != argc) return Usage();
    if (!std::filesystem::exists(winplat::Machine().root / "machine.ini")) {
      std::cerr << "rvmachine: no machine at " << winplat::Machine().root.string() << "\n";
      return 1;
    }
    winplat::DumpMachine(std::cout);
    return 0;
  }
  if (command == "reboot") {
    if (i != argc) return Usage();
    if (!std::filesystem::exists(winplat::Machine().root / "machine.ini")) {
      std::cerr << "rvmachine: no machine at " << winplat::Machine().root.string() << "\n";
      return 1;
    }
    // What Windows does on its way up: the moves and deletes put off until now.
    winplat::ApplyPendingFileOperations(&std::cerr);
    winplat::session::Boot(&std::cerr);
    return 0;
  }
  if (command == "logon") {
    bool wait = false;
    for (; i < argc; ++i) {
      if (std::strcmp(argv[i], "--wait") == 0) wait = true;
      else return Usage();
    }
    if (!std::filesystem::exists(winplat::Machine().root / "machine.ini")) {
      std::cerr << "rvmachine: no machine at " << winplat::Machine().root.string() << "\n";
      return 1;
    }
    // The programs the Run values name, as Windows starts them when the user logs on.
    winplat::session::Logon(&std::cerr, wait);
    return 0;
  }
  if (command == "connect-usb") {
    // Plugs in the USB printer: Plug and Play adds its port and, with the driver there, a printer.
    if (i != argc) return Usage();
    if (!std::filesystem::exists(winplat::Machine().root / "machine.ini")) {
      std::cerr << "rvmachine: no machine at " << winplat::Machine().root.string() << "\n";
      return 1;
    }
    std::u16string printer;
    std::string error;
    if (!winplat::spooler::ConnectUsbPrinter(&printer, &error)) {
      std::cerr << "rvmachine: " << error << "\n";
      return 1;
    }
    if (!printer.empty()) std::cout << winplat::ToUtf8(printer) << "\n";
    return 0;
  }
  if (command == "install-system-tools") {
    if (i + 2 != argc || std::strcmp(argv[i], "--from") != 0) return Usage();
    std::string error;
    if (!rundll32::InstallSystemTools(argv[i + 1], &error)) {
      std::cerr << "rvmachine: " << error << "\n";
      return 1;
    }
    return 0;
  }
  if (command == "lay-out-package") {
    // The installer's package folder as the CD holds it (default C:\CD).
    std::string package, to = "C:\\CD";
    for (; i < argc; ++i) {
      std::string arg = argv[i];
      if (i + 1 >= argc) return Usage();
      if (arg == "--package") package = argv[++i];
      else if (arg == "--to") to = argv[++i];
      else return Usage();
    }
    if (package.empty()) return Usage();
    std::string error;
    if (!rvinstall::LayOutPackage(package, winplat::FromUtf8(to), &error)) {
      std::cerr << "rvmachine: " << error << "\n";
      return 1;
    }
    return 0;
  }
  if (command == "add-printer") {
    std::string package, name = "RV4400", port = "LPT1:";
    for (; i < argc; ++i) {
      std::string arg = argv[i];
      if (i + 1 >= argc) return Usage();
      if (arg == "--package") package = argv[++i];
      else if (arg == "--name") name = argv[++i];
      else if (arg == "--port") port = argv[++i];
      else return Usage();
    }
    if (package.empty()) return Usage();
    std::string error;
    if (!rvinstall::InstallModelPrinter(package, winplat::FromUtf8(name), winplat::FromUtf8(port), &error)) {
      std::cerr << "rvmachine: " << error << "\n";
      return 1;
    }
    return 0;
  }
  return Usage();
}
