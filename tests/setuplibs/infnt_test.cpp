// infnt: the INF's registration recorded in Setup.ini, ports made through the monitors'
// transceivers, and the default printer.
#include <infnt.h>
#include <model_printer.h>
#include <winplat/spooler/spooler_testing.h>
#include <winplat/text/text.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "setup_lib_fixture.h"

namespace setuplibs {
namespace {

constexpr char kFolder[] = "C:\\Program Files\\Hadrel\\RV4400";
constexpr char kInfName[] = "RV442if.inf";
constexpr char kInfBytes[] = "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n";

class Infnt : public SetupLibTest {
 protected:
  void SetUp() override {
    SetupLibTest::SetUp();
    HMODULE infnt = Load("infnt.dll");
    ASSERT_NE(infnt, nullptr);
    copyInf_ = Bind<PFN_CopyInf>(infnt, "CopyInf");
    setDefault_ = Bind<PFN_SetDefault>(infnt, "SetDefault");
    installPort_ = Bind<PFN_InstallPort>(infnt, "InstallPort");
  }
  static std::string SetupIni() { return std::string(kFolder) + "\\Setup.ini"; }
  static std::string OemName() {
    char value[MAX_PATH] = {};
    GetPrivateProfileStringA("Inf", "Oem", "NOINF", value, sizeof value, SetupIni().c_str());
    return value;
  }
  static bool PortExists(const char* name) {
    DWORD needed = 0, count = 0;
    EnumPortsA(nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (!EnumPortsA(nullptr, 1, buffer.data(), needed, &needed, &count)) return false;
    auto* ports = reinterpret_cast<PORT_INFO_1A*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
      if (lstrcmpiA(ports[i].pName, name) == 0) return true;
    return false;
  }
  PFN_CopyInf copyInf_ = nullptr;
  PFN_SetDefault setDefault_ = nullptr;
  PFN_InstallPort installPort_ = nullptr;
};

// Hex text, blanks and "#" comment lines ignored.
std::vector<BYTE> Golden(const std::string& name) {
  std::ifstream in(std::string(GOLDEN_DIR) + "/" + name);
  std::vector<BYTE> bytes;
  std::string digits;
  for (std::string line; std::getline(in, line);)
    if (line.empty() || line[0] != '#')
      for (char c : line)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2) bytes.push_back(static_cast<BYTE>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return bytes;
}

TEST_F(Infnt, CopyInfRegistersTheInfAndRecordsItsCopyAlone) {
  WriteMachineFile(std::string(kFolder) + "\\Driver\\" + kInfName, kInfBytes);
  // Whatever an earlier Setup.ini held goes.
  WriteMachineFile(SetupIni(), "[Old]\r\nKey=1\r\n[Inf]\r\nOem=C:\\old.inf\r\nOther=2\r\n");
  ASSERT_EQ(copyInf_(kFolder, kInfName), 1) << GetLastError();
  std::string oem = OemName();
  EXPECT_EQ(oem, "C:\\WINDOWS\\inf\\oem0.inf");
  EXPECT_EQ(ReadMachineFile(oem), kInfBytes);
  EXPECT_EQ(ReadMachineFile(SetupIni()), "[Inf]\r\nOem=C:\\WINDOWS\\inf\\oem0.inf\r\n");
  // A second installation: the INF is registered already, and the replacing copy is named.
  ASSERT_EQ(copyInf_(kFolder, kInfName), 1) << GetLastError();
  EXPECT_EQ(OemName(), oem);
  EXPECT_FALSE(MachineFileExists("C:\\WINDOWS\\inf\\oem1.inf"));
}

TEST_F(Infnt, AFailedCopyLeavesSetupIniAlone) {
  const std::string earlier = "[Inf]\r\nOem=C:\\WINDOWS\\inf\\oem3.inf\r\n";
  WriteMachineFile(SetupIni(), earlier);
  EXPECT_EQ(copyInf_(kFolder, kInfName), 0);  // no INF in the Driver folder
  EXPECT_EQ(ReadMachineFile(SetupIni()), earlier);
  // A folder too long for the paths: refused before anything is copied.
  std::string longFolder = "C:\\" + std::string(250, 'x');
  EXPECT_EQ(copyInf_(longFolder.c_str(), kInfName), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_EQ(copyInf_(nullptr, kInfName), 0);
}

// The records the monitors receive, byte for byte, and the ports they make.
TEST_F(Infnt, InstallPortSendsThePortRecordAndMakesThePort) {
  struct Case {
    const char* name;
    int type;
    const char* port;
    const char* monitor;
    const char* golden;
  } cases[] = {
      {"192.168.0.10", INFNT_PORT_TCPIP, "IP_192.168.0.10", "Standard TCP/IP Port", "lpr_port.hex"},
      {"\\\\OFFICE\\RV4400", INFNT_PORT_LOCAL, "\\\\OFFICE\\RV4400", "Local Port", "local_port.hex"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t before = winplat::spooler::XcvCalls().size();
    char port[INFNT_PORT_NAME_BYTES] = "untouched";
    EXPECT_EQ(installPort_(c.name, c.type, port), 1) << GetLastError();
    EXPECT_STREQ(port, c.port);
    EXPECT_TRUE(PortExists(c.port));
    auto calls = winplat::spooler::XcvCalls();
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(winplat::ToUtf8(calls.back().monitor), c.monitor);
    EXPECT_EQ(calls.back().command, u"AddPort");
    EXPECT_EQ(calls.back().input, Golden(c.golden));
    // Made once more: the monitor reports the port as there, which is what was asked for.
    EXPECT_EQ(installPort_(c.name, c.type, port), 1);
    EXPECT_EQ(winplat::spooler::XcvCalls().back().status, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  }
}

TEST_F(Infnt, OtherPortTypesDoNothing) {
  for (int type : {0, 1, 4}) {
    char port[INFNT_PORT_NAME_BYTES] = "untouched";
    EXPECT_EQ(installPort_("192.168.0.10", type, port), 1);
    EXPECT_STREQ(port, "untouched");
  }
  EXPECT_TRUE(winplat::spooler::XcvCalls().empty());
}

// A refusal is a failure: the monitor's status, a monitor that cannot be opened, and names
// too long for the record's fields, which leave the caller's buffer alone.
TEST_F(Infnt, InstallPortFailsOnEveryRefusal) {
  std::string longest(63, 'p');
  ASSERT_EQ(installPort_(longest.c_str(), INFNT_PORT_LOCAL, std::vector<char>(64).data()), 1) << "63 characters fit";
  struct Case {
    std::string name;
    int type;
    bool bufferFilled;  // the name goes into the buffer before the monitor is asked
    DWORD error;
  } cases[] = {
      {"LPT9:,LPT8:", INFNT_PORT_LOCAL, true, ERROR_INVALID_PARAMETER},  // the monitor refuses
      {"", INFNT_PORT_LOCAL, true, ERROR_INVALID_PARAMETER},
      {std::string(64, 'p'), INFNT_PORT_LOCAL, false, ERROR_INVALID_PARAMETER},
      {"192.168.100.1000", INFNT_PORT_TCPIP, false, ERROR_INVALID_PARAMETER},  // 16: over the address field
      {std::string(61, '1'), INFNT_PORT_TCPIP, false, ERROR_INVALID_PARAMETER},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    char port[INFNT_PORT_NAME_BYTES] = "untouched";
    SetLastError(0);
    EXPECT_EQ(installPort_(c.name.c_str(), c.type, port), 0);
    EXPECT_EQ(GetLastError(), c.error);
    if (c.bufferFilled)
      EXPECT_EQ(std::string(port), c.name);
    else
      EXPECT_STREQ(port, "untouched");
  }
  char port[INFNT_PORT_NAME_BYTES];
  EXPECT_EQ(installPort_(nullptr, INFNT_PORT_LOCAL, port), 0);
  EXPECT_EQ(installPort_("LPT9:", INFNT_PORT_LOCAL, nullptr), 0);
  // A user who may not administer the server: the monitor cannot be reached.
  SetAdmin(false);
  EXPECT_EQ(installPort_("192.168.0.11", INFNT_PORT_TCPIP, port), 0);
  EXPECT_STREQ(port, "IP_192.168.0.11");
  EXPECT_FALSE(PortExists("IP_192.168.0.11"));
}

// A TCP/IP port is made only for a dotted IPv4 address, a local port only for a name with
// something in it; anything else is refused before a monitor hears of it.
TEST_F(Infnt, InstallPortRefusesNamesThatCannotBeItsPort) {
  struct Case {
    const char* name;
    int type;
  } refused[] = {
      {"999.999.999.999", INFNT_PORT_TCPIP}, {"1.2.3", INFNT_PORT_TCPIP},     {"abc", INFNT_PORT_TCPIP},
      {" ", INFNT_PORT_TCPIP},               {"10.0.0.1;x", INFNT_PORT_TCPIP}, {"::1", INFNT_PORT_TCPIP},
      {"", INFNT_PORT_TCPIP},                {"1.2.3.4.", INFNT_PORT_TCPIP},   {".1.2.3", INFNT_PORT_TCPIP},
      {"1..2.3", INFNT_PORT_TCPIP},          {"256.0.0.1", INFNT_PORT_TCPIP},  {"1.2.3.0256", INFNT_PORT_TCPIP},
      {"1.2.3.-4", INFNT_PORT_TCPIP},        {" 1.2.3.4", INFNT_PORT_TCPIP},   {"1.2.3.4 ", INFNT_PORT_TCPIP},
      {"0x1.2.3.4", INFNT_PORT_TCPIP},       {"", INFNT_PORT_LOCAL},           {" ", INFNT_PORT_LOCAL},
      {"   \t ", INFNT_PORT_LOCAL},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string("\"") + c.name + "\" type " + std::to_string(c.type));
    char port[INFNT_PORT_NAME_BYTES] = "untouched";
    SetLastError(0);
    EXPECT_EQ(installPort_(c.name, c.type, port), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(PortExists(port));
  }
  EXPECT_TRUE(winplat::spooler::XcvCalls().empty()) << "no monitor was asked";
  for (const char* address : {"0.0.0.0", "10.0.0.1", "255.255.255.255", "172.16.254.3"}) {
    SCOPED_TRACE(address);
    char port[INFNT_PORT_NAME_BYTES] = "";
    EXPECT_EQ(installPort_(address, INFNT_PORT_TCPIP, port), 1) << GetLastError();
    EXPECT_TRUE(PortExists(port));
  }
}

TEST_F(Infnt, SetDefaultMakesThePrinterTheDefault) {
  std::string error;
  auto package = rvtest::MakeTempFolder("nopackage");
  ASSERT_TRUE(rvinstall::InstallModelPrinter(package, u"First", u"LPT1:", &error)) << error;
  ASSERT_TRUE(rvinstall::InstallModelPrinter(package, u"Second", u"LPT2:", &error)) << error;
  auto defaultPrinter = [] {
    char name[MAX_PATH] = {};
    DWORD size = sizeof name;
    return GetDefaultPrinterA(name, &size) ? std::string(name) : std::string("none");
  };
  ASSERT_EQ(setDefault_("second"), 1) << GetLastError();
  EXPECT_EQ(defaultPrinter(), "Second");
  ASSERT_EQ(setDefault_("First"), 1);
  EXPECT_EQ(defaultPrinter(), "First");
  for (const char* bad : {"Nobody", "", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(setDefault_(bad), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  }
  EXPECT_EQ(defaultPrinter(), "First");
}

}  // namespace
}  // namespace setuplibs
