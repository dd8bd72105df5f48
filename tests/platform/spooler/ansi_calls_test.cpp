/*
 * Tests the ANSI spooler calls of the emulated printing system on a machine whose ANSI page is
 * 936. Printers, drivers, ports, forms, printer data and documents are written or read through the
 * A calls. Text is stored wide and converted at the call boundary. The ModelPrinterTest fixture
 * provides the RV4400 printer the tests open, and spooltest::Enumerate runs an Enum call through
 * its size-then-fill protocol into a shared storage vector. Values written through an A call are
 * read back through a W call or by the wide name from AnsiToWide, and the reverse, so both
 * directions of conversion are checked.
 */
#include <winplat/text/codepage.h>

#include <algorithm>
#include <cstring>

#include "spooler_fixture.h"

namespace {

using spooltest::Enumerate;

class AnsiCallsTest : public spooltest::ModelPrinterTest {};

// "办公室" (office) in code page 936, the machine's ANSI page.
const char kOffice936[] = "\xB0\xEC\xB9\xAB\xCA\xD2";

TEST_F(AnsiCallsTest, PrinterRecordsComeInTheAnsiCodePage) {
  // The comment is a second multi-byte 936 string, compared only byte for byte.
  std::string port = "LPT2:", driver = "Hadrel RV4400", processor = "WinPrint", comment = "\xB2\xE2\xCA\xD4";
  // A DEVMODEA followed directly by 12 private driver bytes. dmDriverExtra tells the spooler to
  // carry them, and the last byte is marked so it can be found at offset sizeof(DEVMODEA) + 11 on
  // the way back.
  struct {
    DEVMODEA dm;
    BYTE priv[12];
  } def = {};
  std::strcpy(reinterpret_cast<char*>(def.dm.dmDeviceName), kOffice936);
  def.dm.dmSize = sizeof(DEVMODEA);
  def.dm.dmDriverExtra = sizeof def.priv;
  def.dm.dmCopies = 3;
  std::strcpy(reinterpret_cast<char*>(def.dm.dmFormName), "A4");
  def.priv[11] = 0x5A;
  PRINTER_INFO_2A add = {};
  add.pPrinterName = const_cast<LPSTR>(kOffice936);
  add.pPortName = port.data();
  add.pDriverName = driver.data();
  add.pPrintProcessor = processor.data();
  add.pComment = comment.data();
  add.pDevMode = &def.dm;
  // A level-2 add returns an open handle to the new printer, used by the Get and Set calls below.
  HANDLE h = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&add));
  ASSERT_TRUE(h) << GetLastError();

  // Stored wide, as Windows keeps it.
  HANDLE wide = Open(winplat::AnsiToWide(kOffice936), PRINTER_ACCESS_USE);
  ClosePrinter(wide);

  DWORD needed = 0;
  // The sizing call with a null buffer reports the bytes for the record, its strings and the
  // devmode with its private bytes.
  EXPECT_FALSE(GetPrinterA(h, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // A buffer one byte short must fail, and its first byte keeps the 0xEE fill.
  std::vector<BYTE> small(needed - 1, 0xEE);
  EXPECT_FALSE(GetPrinterA(h, 2, small.data(), needed - 1, &needed));
  EXPECT_EQ(small[0], 0xEE);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterA(h, 2, buffer.data(), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buffer.data());
  EXPECT_STREQ(info->pPrinterName, kOffice936);
  EXPECT_STREQ(info->pComment, comment.c_str());
  EXPECT_STREQ(info->pPortName, "LPT2:");
  ASSERT_TRUE(info->pDevMode);
  EXPECT_STREQ(reinterpret_cast<char*>(info->pDevMode->dmDeviceName), kOffice936);
  EXPECT_STREQ(reinterpret_cast<char*>(info->pDevMode->dmFormName), "A4");
  EXPECT_EQ(info->pDevMode->dmSize, sizeof(DEVMODEA));
  EXPECT_EQ(info->pDevMode->dmCopies, 3);
  // The private bytes follow the returned devmode, so the 0x5A at index 11 survived the wide round
  // trip.
  EXPECT_EQ(reinterpret_cast<BYTE*>(info->pDevMode)[sizeof(DEVMODEA) + 11], 0x5A);

  // A record written back through SetPrinterA keeps what it held.
  std::string share = "SHARED";
  info->pShareName = share.data();
  info->Attributes |= PRINTER_ATTRIBUTE_SHARED;
  // The buffer goes back as returned, its pointers into itself plus the new share name; command 0
  // is a plain set.
  ASSERT_TRUE(SetPrinterA(h, 2, buffer.data(), 0)) << GetLastError();
  std::vector<BYTE> five(256);
  // Level 5 fits in 256 bytes here and carries the attributes, so the shared bit is read without a
  // sizing call.
  ASSERT_TRUE(GetPrinterA(h, 5, five.data(), 256, &needed));
  EXPECT_TRUE(reinterpret_cast<PRINTER_INFO_5A*>(five.data())->Attributes & PRINTER_ATTRIBUTE_SHARED);
  ClosePrinter(h);

  std::vector<BYTE> storage;
  // Asking for local and shared printers returns only the shared one, with its devmode copies
  // still 3.
  auto list = Enumerate<PRINTER_INFO_2A>(storage, [](BYTE* b, DWORD n, DWORD* size, DWORD* count) {
    return EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_SHARED, nullptr, 2, b, n, size, count);
  });
  ASSERT_EQ(list.size(), 1u);
  EXPECT_STREQ(list[0].pShareName, "SHARED");
  EXPECT_EQ(list[0].pDevMode->dmCopies, 3);
  auto ones = Enumerate<PRINTER_INFO_1A>(storage, [](BYTE* b, DWORD n, DWORD* size, DWORD* count) {
    return EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 1, b, n, size, count);
  });
  // The local enumeration lists two printers, with RV4400 first.
  ASSERT_EQ(ones.size(), 2u);
  EXPECT_STREQ(ones[0].pName, "RV4400");
}

TEST_F(AnsiCallsTest, DriverCallsTakeAndGiveAnsiRecords) {
  char dir[MAX_PATH];
  DWORD needed = 0;
  // A 4-byte buffer is too small, so the call fails and reports the path's length plus its
  // terminator.
  ASSERT_TRUE(GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), 4, &needed) == FALSE);
  EXPECT_EQ(needed, std::strlen("C:\\WINDOWS\\system32\\spool\\DRIVERS\\W32X86") + 1);
  ASSERT_TRUE(GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &needed));
  EXPECT_STREQ(dir, "C:\\WINDOWS\\system32\\spool\\DRIVERS\\W32X86");

  // Driver files are named by full path in the "3" subfolder of the driver directory.
  std::string folder = std::string(dir) + "\\3\\";
  std::string name = "Copy Driver", env = "Windows NT x86", file = folder + "RV442dr.dll", data = folder + "RV442.dat",
              config = folder + "RV442pi.dll", monitor = "Hadrel RV4400 Language Monitor";
  // Dependent files as a double-terminated list of bare names; they come back as full paths in the
  // driver folder.
  const char deps[] = "RV442ui.dll\0RV442rc.dll\0";
  // A level-3 record with no help file and no default data type.
  DRIVER_INFO_3A add = {3, name.data(), env.data(), file.data(), data.data(), config.data(), nullptr,
                        const_cast<LPSTR>(deps), monitor.data(), nullptr};
  ASSERT_TRUE(AddPrinterDriverA(nullptr, 3, reinterpret_cast<LPBYTE>(&add))) << GetLastError();

  std::vector<BYTE> storage;
  auto drivers = Enumerate<DRIVER_INFO_3A>(storage, [](BYTE* b, DWORD n, DWORD* size, DWORD* count) {
    return EnumPrinterDriversA(nullptr, nullptr, 3, b, n, size, count);
  });
  ASSERT_EQ(drivers.size(), 2u);
  // Two drivers, the model's and the copy; the copy is picked by name so their order does not
  // matter.
  auto& copy = std::strcmp(drivers[0].pName, "Copy Driver") == 0 ? drivers[0] : drivers[1];
  EXPECT_STREQ(copy.pConfigFile, config.c_str());
  EXPECT_STREQ(copy.pMonitorName, monitor.c_str());
  std::vector<std::string> listed;
  // Walks the double-terminated list: each name ends at its own zero, and an empty name ends the
  // list.
  for (const char* p = copy.pDependentFiles; *p; p += std::strlen(p) + 1) listed.emplace_back(p);
  EXPECT_EQ(listed, (std::vector<std::string>{folder + "RV442ui.dll", folder + "RV442rc.dll"}));
  auto names = Enumerate<DRIVER_INFO_1A>(storage, [](BYTE* b, DWORD n, DWORD* size, DWORD* count) {
    return EnumPrinterDriversA(nullptr, nullptr, 1, b, n, size, count);
  });
  ASSERT_EQ(names.size(), 2u);
  // The driver name matches whatever its case, so "copy driver" deletes "Copy Driver".
  ASSERT_TRUE(DeletePrinterDriverA(nullptr, const_cast<LPSTR>("Windows NT x86"), const_cast<LPSTR>("copy driver")));
  EXPECT_EQ(Enumerate<DRIVER_INFO_1A>(storage, [](BYTE* b, DWORD n, DWORD* size, DWORD* count) {
              return EnumPrinterDriversA(nullptr, nullptr, 1, b, n, size, count);
            }).size(),
            1u);
}

TEST_F(AnsiCallsTest, PortsComeWithTheirMonitors) {
  std::vector<BYTE> storage;
  auto ports = Enumerate<PORT_INFO_2A>(storage, [](BYTE* b, DWORD n, DWORD* size, DWORD* count) {
    return EnumPortsA(nullptr, 2, b, n, size, count);
  });
  ASSERT_EQ(ports.size(), 8u);
  EXPECT_STREQ(ports[0].pPortName, "LPT1:");
  EXPECT_STREQ(ports[0].pMonitorName, "Local Port");
  EXPECT_STREQ(ports[0].pDescription, "Local Port");
  EXPECT_EQ(ports[0].fPortType, static_cast<DWORD>(PORT_TYPE_WRITE | PORT_TYPE_READ));
  EXPECT_EQ(ports[7].fPortType, static_cast<DWORD>(PORT_TYPE_WRITE));  // FILE:
  DWORD needed = 0, count = 0;
  EXPECT_FALSE(EnumPortsA(nullptr, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // With no buffer, level 1 reports the eight fixed records plus the bytes of every port name and
  // its terminator.
  EXPECT_EQ(needed, 8 * sizeof(PORT_INFO_1A) + 6 * 6 + 6 + 6);  // LPTn:/COMn: and FILE:, with terminators
}

TEST_F(AnsiCallsTest, FormsTakeAndGiveAnsiNames) {
  HANDLE h = Open(u"RV4400");
  // A user form of 100 by 150 mm (in thousandths of a millimetre), with the printable area
  // covering the whole sheet.
  FORM_INFO_1A add = {FORM_USER, const_cast<LPSTR>(kOffice936), {100000, 150000}, {0, 0, 100000, 150000}};
  ASSERT_TRUE(AddFormA(h, 1, reinterpret_cast<LPBYTE>(&add))) << GetLastError();
  // Kept wide, as the wide calls see it.
  DWORD needed = 0;
  std::vector<BYTE> wide(256);
  std::u16string office = winplat::AnsiToWide(kOffice936);
  // The form is found by the wide form of its name, which shows the name was stored converted.
  ASSERT_TRUE(GetFormW(h, office.data(), 1, wide.data(), 256, &needed)) << GetLastError();
  EXPECT_EQ(reinterpret_cast<FORM_INFO_1W*>(wide.data())->Size.cy, 150000);

  EXPECT_FALSE(GetFormA(h, const_cast<LPSTR>(kOffice936), 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The fixed record plus the ANSI name: sizeof kOffice936 counts its six bytes and the
  // terminator, seven in all.
  EXPECT_EQ(needed, sizeof(FORM_INFO_1A) + sizeof kOffice936);
  std::vector<BYTE> one(needed);
  ASSERT_TRUE(GetFormA(h, const_cast<LPSTR>(kOffice936), 1, one.data(), needed, &needed));
  EXPECT_STREQ(reinterpret_cast<FORM_INFO_1A*>(one.data())->pName, kOffice936);
  EXPECT_FALSE(GetFormA(h, const_cast<LPSTR>("No Such Form"), 1, one.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
  // Level 2 is refused, even for a built-in form.
  EXPECT_FALSE(GetFormA(h, const_cast<LPSTR>("A4"), 2, one.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));

  // SetFormA replaces the named form with the record, its width now 120000.
  add.Size.cx = 120000;
  ASSERT_TRUE(SetFormA(h, const_cast<LPSTR>(kOffice936), 1, reinterpret_cast<LPBYTE>(&add)));
  std::vector<BYTE> storage;
  auto forms = Enumerate<FORM_INFO_1A>(storage, [&](BYTE* b, DWORD n, DWORD* size, DWORD* count) {
    return EnumFormsA(h, 1, b, n, size, count);
  });
  ASSERT_FALSE(forms.empty());
  // Built-in forms come first, with A4 at index 8; the user form comes after them.
  EXPECT_STREQ(forms[8].pName, "A4");
  EXPECT_STREQ(forms.back().pName, kOffice936);
  EXPECT_EQ(forms.back().Size.cx, 120000);
  ASSERT_TRUE(DeleteFormA(h, const_cast<LPSTR>(kOffice936)));
  // A second delete finds no such form.
  EXPECT_FALSE(DeleteFormA(h, const_cast<LPSTR>(kOffice936)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
  ClosePrinter(h);
}

// Text values are kept wide whichever form wrote them, and read in the form that asks.
TEST_F(AnsiCallsTest, PrinterDataTextIsConvertedBothWays) {
  HANDLE h = Open(u"RV4400");
  DWORD number = 7;
  // A DWORD value passes through unconverted; only text types are converted.
  ASSERT_EQ(SetPrinterDataA(h, const_cast<LPSTR>("Number"), REG_DWORD, reinterpret_cast<LPBYTE>(&number), 4), 0u);
  // The name and the data are both the 936 string; sizeof counts its terminator, so the data is
  // seven bytes.
  ASSERT_EQ(SetPrinterDataExA(h, "PrinterDriverData", kOffice936, REG_SZ,
                              reinterpret_cast<LPBYTE>(const_cast<char*>(kOffice936)), sizeof kOffice936),
            0u);
  DWORD type = 0, needed = 0;
  WCHAR wide[16] = {};
  std::u16string office = winplat::AnsiToWide(kOffice936);
  // Read wide, the name and the data are both the converted text, and needed counts the wide
  // characters with the terminator.
  ASSERT_EQ(GetPrinterDataW(h, office.data(), &type, reinterpret_cast<LPBYTE>(wide), sizeof wide, &needed), 0u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::u16string(wide), office);
  EXPECT_EQ(needed, (office.size() + 1) * sizeof(WCHAR));

  char text[16] = {};
  // The ANSI size of the same value is the original seven bytes, converted back, not the wide byte
  // count.
  EXPECT_EQ(GetPrinterDataA(h, const_cast<LPSTR>(kOffice936), &type, nullptr, 0, &needed),
            static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(needed, sizeof kOffice936);
  ASSERT_EQ(GetPrinterDataExA(h, "PrinterDriverData", kOffice936, &type, reinterpret_cast<LPBYTE>(text), sizeof text,
                              &needed),
            0u);
  EXPECT_STREQ(text, kOffice936);
  DWORD read = 0;
  ASSERT_EQ(GetPrinterDataA(h, const_cast<LPSTR>("Number"), &type, reinterpret_cast<LPBYTE>(&read), 4, &needed), 0u);
  EXPECT_EQ(read, 7u);

  // The indexed enumeration: the largest sizes first, then value by value, then no more.
  DWORD nameBytes = 0, dataBytes = 0;
  ASSERT_EQ(EnumPrinterDataA(h, 0, nullptr, 0, &nameBytes, &type, nullptr, 0, &dataBytes), 0u);
  // Both maxima must at least fit the 936 name and its text.
  EXPECT_GE(nameBytes, sizeof kOffice936);
  EXPECT_GE(dataBytes, sizeof kOffice936);
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    char name[64];
    BYTE data[64];
    // Each index yields one value until ERROR_NO_MORE_ITEMS; 64-byte buffers fit every value set
    // here.
    DWORD status = EnumPrinterDataA(h, i, name, sizeof name, &nameBytes, &type, data, sizeof data, &dataBytes);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, 0u);
    names.emplace_back(name);
    if (names.back() == kOffice936) {
      EXPECT_STREQ(reinterpret_cast<char*>(data), kOffice936);
    }
    // Caps the loop so that an enumeration which never ends fails the test.
    ASSERT_LT(i, 100u);
  }
  EXPECT_NE(std::find(names.begin(), names.end(), kOffice936), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Number"), names.end());
  // Two wide characters cannot hold the first value's name, so the wide call asks for more room.
  WCHAR small[2];
  EXPECT_EQ(EnumPrinterDataW(h, 0, small, sizeof small, &nameBytes, &type, nullptr, 0, &dataBytes),
            static_cast<DWORD>(ERROR_MORE_DATA));

  DWORD bytes = 0, count = 0;
  // The Ex form returns every value of the key in one buffer: a sizing call first, then the array
  // of records.
  EXPECT_EQ(EnumPrinterDataExA(h, "PrinterDriverData", nullptr, 0, &bytes, &count), static_cast<DWORD>(ERROR_MORE_DATA));
  std::vector<BYTE> all(bytes);
  ASSERT_EQ(EnumPrinterDataExA(h, "PrinterDriverData", all.data(), bytes, &bytes, &count), 0u);
  auto* values = reinterpret_cast<PRINTER_ENUM_VALUESA*>(all.data());
  bool found = false;
  for (DWORD i = 0; i < count; ++i)
    if (std::strcmp(values[i].pValueName, kOffice936) == 0) {
      found = true;
      // cbData is the ANSI size, seven bytes, not the wide one.
      EXPECT_EQ(values[i].cbData, sizeof kOffice936);
      EXPECT_STREQ(reinterpret_cast<char*>(values[i].pData), kOffice936);
    }
  EXPECT_TRUE(found);
  EXPECT_EQ(DeletePrinterDataExA(h, "PrinterDriverData", kOffice936), 0u);
  EXPECT_EQ(DeletePrinterDataA(h, const_cast<LPSTR>("Number")), 0u);
  // A second delete of Number finds nothing left.
  EXPECT_EQ(DeletePrinterDataA(h, const_cast<LPSTR>("Number")), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ClosePrinter(h);
}

TEST_F(AnsiCallsTest, DriverDocumentAndPortCallsOfThePrinter) {
  HANDLE h = Open(u"RV4400");
  DWORD needed = 0;
  // Sizing, then filling the level-2 driver record; its name is the printer's driver.
  EXPECT_FALSE(GetPrinterDriverA(h, nullptr, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> driver(needed);
  ASSERT_TRUE(GetPrinterDriverA(h, nullptr, 2, driver.data(), needed, &needed));
  EXPECT_STREQ(reinterpret_cast<DRIVER_INFO_2A*>(driver.data())->pName, "Hadrel RV4400");
  // Level 9 is refused as an invalid level.
  EXPECT_FALSE(GetPrinterDriverA(h, nullptr, 9, driver.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));

  // The document is named with the 936 string, has no output file and uses the RAW data type.
  DOC_INFO_1A doc = {const_cast<LPSTR>(kOffice936), nullptr, const_cast<LPSTR>("RAW")};
  DWORD job = StartDocPrinterA(h, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u) << GetLastError();
  std::vector<BYTE> storage;
  auto jobs = Enumerate<JOB_INFO_1W>(storage, [&](BYTE* b, DWORD n, DWORD* size, DWORD* count) {
    // Listed through the wide call, the document name comes back converted.
    return EnumJobsW(h, 0, 10, 1, b, n, size, count);
  });
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(std::u16string(jobs[0].pDocument), winplat::AnsiToWide(kOffice936));
  EXPECT_TRUE(AbortPrinter(h));
  // After the abort, a level-3 StartDocPrinterA is refused as an invalid level.
  EXPECT_EQ(StartDocPrinterA(h, 3, reinterpret_cast<LPBYTE>(&doc)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  ClosePrinter(h);

  // An unknown monitor is an invalid parameter; the known Local Port monitor refuses to add a port
  // through this call.
  EXPECT_FALSE(AddPortA(nullptr, nullptr, const_cast<LPSTR>("No Such Monitor")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(AddPortA(nullptr, nullptr, const_cast<LPSTR>("Local Port")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

}  // namespace
