// rvmachine: creates and inspects simulated machines.
#include <model_printer.h>
#include <package_layout.h>
#include <previous_model.h>
#include <system_tools.h>
#include <winplat/machine/dump.h>
#include <winplat/machine/machine.h>
#include <winplat/files/pending_file_ops.h>
#include <winplat/shell/shell_session.h>
#include <winplat/spooler/spooler_testing.h>
#include <winplat/text/text.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] =
    "usage: rvmachine [--machine DIR] COMMAND [options]\n"
    "  create [--os 95|98|me|nt4|2000|xp|vista]    a fresh machine (xp by default)\n"
    "  add-printer --package DIR [--name NAME] [--port PORT]\n"
    "                                               the RV4400 driver from DIR and a printer on PORT\n"
    "                                               (RV4400 on LPT1: by default)\n"
    "  install-system-tools --from DIR              the machine's rundll32.exe from DIR\n"
    "  lay-out-package --package DIR [--to WINPATH] the installer's package folder as the CD\n"
    "                                               holds it (C:\\CD by default)\n"
    "  add-previous-model                           the previous model as its installer left it\n"
    "  connect-usb                                  plugs in the USB printer (Plug and Play)\n"
    "  reboot                                       delayed file operations, services by start type\n"
    "  logon [--wait]                               runs the Run and RunOnce programs; --wait waits\n"
    "                                               until they have ended\n"
    "  dump                                         machine, files, registry and spooler as text\n"
    "The machine folder is DIR, else $RV_MACHINE, else ./machine.\n";

int Usage() {
  std::cout << kUsage;
  return 0;
}

// A wrong command line: says what was wrong, then how it is used.
int UsageError(const std::string& what) {
  std::cerr << "rvmachine: " << what << "\n" << kUsage;
  return 2;
}

int Failure(const std::string& what) {
  std::cerr << "rvmachine: " << what << "\n";
  return 1;
}

// The options of one command: each given once, with its value when it takes one.
struct Options {
  std::map<std::string, std::string> values;
  std::string error;
};

Options Parse(const std::string& command, const std::vector<std::string>& args,
              const std::map<std::string, bool>& known) {
  Options o;
  for (size_t i = 0; i < args.size() && o.error.empty(); ++i) {
    auto it = known.find(args[i]);
    if (it == known.end()) o.error = command + ": unknown argument \"" + args[i] + "\"";
    else if (o.values.count(args[i])) o.error = command + ": " + args[i] + " is given twice";
    else if (!it->second) o.values[args[i]] = "";
    else if (i + 1 >= args.size() || args[i + 1].empty()) o.error = command + ": " + args[i] + " needs a value";
    else {
      o.values[args[i]] = args[i + 1];
      ++i;
    }
  }
  return o;
}

bool HaveMachine() { return fs::exists(winplat::Machine().root / "machine.ini"); }

std::string NoMachine() {
  return "no machine at " + winplat::Machine().root.string() + " (make one with: rvmachine create)";
}

std::string Value(const Options& o, const char* option, const char* fallback = "") {
  auto it = o.values.find(option);
  return it == o.values.end() ? fallback : it->second;
}

int Create(const Options& o) {
  std::string error;
  if (!winplat::CreateMachineFolder(winplat::Machine().root, Value(o, "--os", "xp"), &error)) return Failure(error);
  winplat::ReloadMachine();
  return 0;
}

int Dump(const Options&) {
  std::vector<std::string> problems;
  bool whole = winplat::DumpMachine(std::cout, &problems);
  for (auto& p : problems) std::cerr << "rvmachine: " << p << "\n";
  return whole ? 0 : 1;
}

int Reboot(const Options&) {
  // What Windows does on its way up: the moves and deletes put off until now.
  winplat::ApplyPendingFileOperations(&std::cerr);
  winplat::session::Boot(&std::cerr);
  return 0;
}

int Logon(const Options& o) {
  // The programs the Run values name, as Windows starts them when the user logs on.
  winplat::session::Logon(&std::cerr, o.values.count("--wait") != 0);
  return 0;
}

int ConnectUsb(const Options&) {
  // Plug and Play adds the USB port and, with the driver there, a printer.
  std::u16string printer;
  std::string error;
  if (!winplat::spooler::ConnectUsbPrinter(&printer, &error)) return Failure(error);
  if (!printer.empty()) std::cout << winplat::ToUtf8(printer) << "\n";
  return 0;
}

int InstallSystemTools(const Options& o) {
  std::string error;
  if (!rundll32::InstallSystemTools(Value(o, "--from"), &error)) return Failure(error);
  return 0;
}

int AddPrinter(const Options& o) {
  fs::path package = Value(o, "--package");
  std::error_code ec;
  if (!fs::is_directory(package, ec)) return Failure("no package folder " + package.string());
  // Without the driver the printer would be registered with an empty file for it.
  if (!fs::is_regular_file(package / "RV442dr.dll", ec))
    return Failure(package.string() + " holds no RV442dr.dll: build the package first");
  std::string error;
  if (!rvinstall::InstallModelPrinter(package, winplat::FromUtf8(Value(o, "--name", "RV4400")),
                                      winplat::FromUtf8(Value(o, "--port", "LPT1:")), &error))
    return Failure(error);
  return 0;
}

int LayOutPackage(const Options& o) {
  // The installer's package folder as the CD holds it.
  std::string error;
  if (!rvinstall::LayOutPackage(Value(o, "--package"), winplat::FromUtf8(Value(o, "--to", "C:\\CD")), &error))
    return Failure(error);
  return 0;
}

int AddPreviousModel(const Options&) {
  // The previous model (RV4000) as its own installer left the machine, for its uninstaller.
  std::string error;
  if (!rvinstall::InstallPreviousModel(&error)) return Failure(error);
  return 0;
}

struct Command {
  const char* name;
  std::map<std::string, bool> options;  // option -> takes a value
  std::vector<std::string> required;
  bool needsMachine;
  int (*run)(const Options&);
};

const Command kCommands[] = {
    {"create", {{"--os", true}}, {}, false, Create},
    {"add-printer", {{"--package", true}, {"--name", true}, {"--port", true}}, {"--package"}, true, AddPrinter},
    {"install-system-tools", {{"--from", true}}, {"--from"}, true, InstallSystemTools},
    {"lay-out-package", {{"--package", true}, {"--to", true}}, {"--package"}, true, LayOutPackage},
    {"connect-usb", {}, {}, true, ConnectUsb},
    {"reboot", {}, {}, true, Reboot},
    {"logon", {{"--wait", false}}, {}, true, Logon},
    {"dump", {}, {}, true, Dump},
    {"add-previous-model", {}, {}, true, AddPreviousModel},
};

}  // namespace

int Run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return UsageError("no command");
  // --machine may stand before or after the command; it wins over $RV_MACHINE and ./machine.
  for (size_t i = 0; i < args.size();) {
    if (args[i] != "--machine") {
      ++i;
      continue;
    }
    if (i + 1 >= args.size() || args[i + 1].empty()) return UsageError("--machine needs a folder");
    setenv("RV_MACHINE", args[i + 1].c_str(), 1);
    args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    // A ./machine may have been taken up while the program started.
    winplat::ReloadMachine();
  }
  if (args.empty()) return UsageError("no command");
  const std::string command = args.front();
  args.erase(args.begin());
  if (command == "--help" || command == "-h" || command == "help") return Usage();

  for (const Command& c : kCommands) {
    if (command != c.name) continue;
    Options options = Parse(command, args, c.options);
    if (!options.error.empty()) return UsageError(options.error);
    for (auto& option : c.required)
      if (!options.values.count(option)) return UsageError(command + ": " + option + " is missing");
    // Checked before anything touches the folder, so a mistyped path creates nothing.
    if (c.needsMachine && !HaveMachine()) return Failure(NoMachine());
    return c.run(options);
  }
  return UsageError("unknown command \"" + command + "\"");
}

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "rvmachine: stopped: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "rvmachine: stopped by an unexpected error\n";
  }
  return 1;
}
