/*
 * Tests the emulated network layer in two parts. The first is NetShareAdd with level-50 share
 * records on a Windows 98 machine. The second is WNetAddConnection2A, checked against a table of
 * remote resources that the test fills through network_testing. Shares installs a printer,
 * switches the machine to 98, builds records as 95/98 sharing code fills them and reads back what
 * was stored through net::Shares(). Network registers resources with net::AddResource, runs
 * connection cases in order and inspects net::Connections() before and after a simulated boot.
 * Each case table names its failing case through SCOPED_TRACE.
 */
#include "../../support/machine_fixture.h"

#include <model_printer.h>
#include <win/windows.h>
#include <winplat/machine/machine.h>
#include <winplat/shell/network_testing.h>
#include <winplat/shell/shell_session.h>
#include <winplat/text/text.h>

#include <cstring>
#include <string>

namespace {

namespace net = winplat::network_testing;

// Adds nothing to the base fixture; each test registers the remote resources it needs.
class Network : public rvtest::MachineTest {};

class Shares : public rvtest::MachineTest {
 protected:
  // A printer to share: installed with the model's driver, then the machine turned into the
  // Windows 98 one that shares it.
  void SetUp() override {
    MachineTest::SetUp();
    std::string error;
    // The printer is installed before the switch to 98 so that share paths can name it; a failed
    // install stops the test and prints the installer's message.
    ASSERT_TRUE(rvinstall::InstallModelPrinter(rvtest::MakeTempFolder("nopackage"), u"Office Laser", u"LPT1:", &error))
        << error;
    auto config = winplat::Machine();
    // The default 98 config is written to the machine ini and then reloaded, so the rest of this
    // process sees the 95/98 behaviour.
    ASSERT_TRUE(winplat::DefaultMachineConfig("98", &config));
    ASSERT_TRUE(winplat::WriteMachineIni(config, &error)) << error;
    winplat::ReloadMachine();
  }
  // The record as the 95/98 sharing code fills it.
  static share_info_50 Record(const char* name, char* path) {
    share_info_50 info;
    // Zeroing first leaves both password fields empty and pads the name, so only the fields set
    // below carry values.
    std::memset(&info, 0, sizeof info);
    std::strncpy(info.shi50_netname, name, sizeof info.shi50_netname);
    info.shi50_type = STYPE_PRINTQ;
    info.shi50_flags = SHI50F_FULL;
    // The record only points at the caller's buffer, so that buffer must outlive every Add made
    // with the record.
    info.shi50_path = path;
    return info;
  }
  // The defaults give a well-formed level-50 call with the full record size; tests override size
  // and level to reach those checks. There is no server name, and the record is passed as raw
  // bytes.
  static UINT Add(const share_info_50& info, unsigned short size = sizeof(share_info_50), short level = 50) {
    return NetShareAdd(nullptr, level, reinterpret_cast<const char*>(&info), size);
  }
};

TEST_F(Shares, APrinterShareIsAddedOnceWithItsFields) {
  char printer[] = "Office Laser";
  share_info_50 info = Record("RV4400", printer);
  // The fields come back wide; the read/write password, zeroed by Record, reads back empty.
  ASSERT_EQ(Add(info), static_cast<UINT>(NERR_Success));
  auto shares = net::Shares();
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].netName, u"RV4400");
  EXPECT_EQ(shares[0].type, static_cast<DWORD>(STYPE_PRINTQ));
  EXPECT_EQ(shares[0].flags, static_cast<DWORD>(SHI50F_FULL));
  EXPECT_EQ(shares[0].path, u"Office Laser");
  EXPECT_EQ(shares[0].readWritePassword, u"");
  // The name is taken whatever its case.
  share_info_50 again = Record("rv4400", printer);
  EXPECT_EQ(Add(again), static_cast<UINT>(NERR_DuplicateShare));
  // The refused duplicate leaves the table at one entry.
  EXPECT_EQ(net::Shares().size(), 1u);
}

TEST_F(Shares, BadRecordsAreRefusedAndAddNothing) {
  char printer[] = "Office Laser";
  char missing[] = "No Such Printer";
  char folder[] = "C:\\No Such Folder";
  struct Case {
    const char* what;
    share_info_50 info;
    unsigned short size;
    short level;
    UINT error;
  };
  // Cases 5 to 8 start as good records and are spoiled just below by index, so reordering this
  // array would spoil the wrong case.
  Case cases[] = {
      {"level 2", Record("A", printer), sizeof(share_info_50), 2, ERROR_INVALID_LEVEL},
      {"short buffer", Record("A", printer), sizeof(share_info_50) - 1, 50, ERROR_INVALID_PARAMETER},
      {"empty name", Record("", printer), sizeof(share_info_50), 50, ERROR_INVALID_PARAMETER},
      {"unknown printer", Record("A", missing), sizeof(share_info_50), 50, NERR_UnknownDevDir},
      {"no path", Record("A", nullptr), sizeof(share_info_50), 50, ERROR_INVALID_PARAMETER},
      {"no access", Record("A", printer), sizeof(share_info_50), 50, ERROR_INVALID_PARAMETER},
      {"missing folder", Record("A", folder), sizeof(share_info_50), 50, NERR_UnknownDevDir},
      {"unterminated name", Record("A", printer), sizeof(share_info_50), 50, ERROR_INVALID_PARAMETER},
      {"unterminated password", Record("A", printer), sizeof(share_info_50), 50, ERROR_INVALID_PARAMETER},
  };
  // Clearing every access flag makes the "no access" case.
  cases[5].info.shi50_flags = 0;
  // As a disk share, the path is taken as a folder; a folder that does not exist gives the same
  // NERR_UnknownDevDir as an unknown printer.
  cases[6].info.shi50_type = STYPE_DISKTREE;
  // Filling the whole name field leaves no terminator inside it.
  std::memset(cases[7].info.shi50_netname, 'N', sizeof cases[7].info.shi50_netname);
  std::memset(cases[8].info.shi50_rw_password, 'p', sizeof cases[8].info.shi50_rw_password);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Add(c.info, c.size, c.level), c.error);
  }
  // Checked once, after all cases: no bad record may have left an entry behind.
  EXPECT_TRUE(net::Shares().empty());

  // NT versions have no such call.
  Recreate("xp");
  EXPECT_EQ(Add(Record("A", printer)), static_cast<UINT>(ERROR_NOT_SUPPORTED));
}

TEST_F(Network, ConnectionsFollowTheNetworkTable) {
  // Two print shares on one server: laser needs no password and secret needs "pw". An unknown
  // server gives ERROR_BAD_NETPATH, while a known server with an unknown share gives
  // ERROR_BAD_NET_NAME.
  net::AddResource({u"\\\\server\\laser", RESOURCETYPE_PRINT, u""});
  net::AddResource({u"\\\\server\\secret", RESOURCETYPE_PRINT, u"pw"});
  // Builds a global, connectable share record. The const_casts only fit the API's non-const
  // fields, and a null local name asks for a connection with no device.
  auto connect = [](const char* remote, const char* password, DWORD flags, DWORD type = RESOURCETYPE_PRINT,
                    const char* local = nullptr) {
    NETRESOURCEA r{};
    r.dwScope = RESOURCE_GLOBALNET;
    r.dwType = type;
    r.dwDisplayType = RESOURCEDISPLAYTYPE_SHARE;
    r.dwUsage = RESOURCEUSAGE_CONNECTABLE;
    r.lpLocalName = const_cast<char*>(local);
    r.lpRemoteName = const_cast<char*>(remote);
    return WNetAddConnection2A(&r, password, nullptr, flags);
  };
  struct Case {
    const char* what;
    const char* remote;
    const char* password;
    DWORD flags;
    DWORD type;
    const char* local;
    DWORD result;
  };
  // Cases share state and run in order. "connected" adds the laser connection, and its upper-case
  // remote name shows that names match whatever their case. "to a port" takes LPT2 and remembers
  // it in the profile. "port taken" then finds "lpt2" in use, so device names match without regard
  // to case or the trailing colon.
  const Case cases[] = {
      {"unknown server", "\\\\elsewhere\\laser", nullptr, 0, RESOURCETYPE_PRINT, nullptr, ERROR_BAD_NETPATH},
      {"unknown share", "\\\\server\\other", nullptr, 0, RESOURCETYPE_PRINT, nullptr, ERROR_BAD_NET_NAME},
      {"no path", "laser", nullptr, 0, RESOURCETYPE_PRINT, nullptr, ERROR_BAD_NET_NAME},
      {"disk for a printer", "\\\\server\\laser", nullptr, 0, RESOURCETYPE_DISK, nullptr, ERROR_BAD_DEV_TYPE},
      {"bad type", "\\\\server\\laser", nullptr, 0, 7, nullptr, ERROR_BAD_DEV_TYPE},
      {"no password", "\\\\server\\secret", nullptr, 0, RESOURCETYPE_PRINT, nullptr, ERROR_INVALID_PASSWORD},
      {"prompt cancelled", "\\\\server\\secret", nullptr, CONNECT_INTERACTIVE, RESOURCETYPE_PRINT, nullptr,
       ERROR_CANCELLED},
      {"drive for a printer", "\\\\server\\laser", nullptr, 0, RESOURCETYPE_PRINT, "Q:", ERROR_BAD_DEVICE},
      {"connected", "\\\\SERVER\\Laser", nullptr, CONNECT_INTERACTIVE, RESOURCETYPE_PRINT, nullptr, NO_ERROR},
      {"to a port", "\\\\server\\laser", nullptr, CONNECT_UPDATE_PROFILE, RESOURCETYPE_PRINT, "LPT2:", NO_ERROR},
      {"port taken", "\\\\server\\secret", "pw", 0, RESOURCETYPE_PRINT, "lpt2", ERROR_ALREADY_ASSIGNED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(connect(c.remote, c.password, c.flags, c.type, c.local), c.result);
  }
  // With an answer queued, the interactive prompt supplies the password that the secret share
  // needs.
  net::SetPromptAnswer(u"pw");
  EXPECT_EQ(connect("\\\\server\\secret", nullptr, CONNECT_INTERACTIVE), static_cast<DWORD>(NO_ERROR));
  auto connections = net::Connections();
  // Three connections: laser with no device, laser on LPT2 and the secret one just made. The
  // checks rely on the order in which they were made.
  ASSERT_EQ(connections.size(), 3u);
  EXPECT_EQ(connections[0].remoteName, u"\\\\server\\laser");
  EXPECT_TRUE(connections[1].remembered);
  EXPECT_EQ(connections[1].localName, u"LPT2");

  // A reboot keeps only the connection remembered in the profile.
  winplat::session::Boot();
  connections = net::Connections();
  ASSERT_EQ(connections.size(), 1u);
  EXPECT_EQ(connections[0].localName, u"LPT2");
  // Cancels by local name with force set; the second call finds nothing left to cancel.
  EXPECT_EQ(WNetCancelConnection2A("LPT2:", 0, TRUE), static_cast<DWORD>(NO_ERROR));
  EXPECT_EQ(WNetCancelConnection2A("LPT2:", 0, TRUE), static_cast<DWORD>(ERROR_NOT_CONNECTED));
}

}  // namespace
