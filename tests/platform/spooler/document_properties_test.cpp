/*
 * Checks that DocumentPropertiesW/A, AdvancedDocumentPropertiesW and PrinterPropertiesW reach the
 * interface library named in a printer's driver. The fixture copies two test libraries into the
 * driver folder and registers each as the driver of its own printer, "Full" and "Convert". Each
 * test then calls the entries through a printer handle or a printer name and compares sizes,
 * device-mode fields, return values and last-error codes. The full library reports a size of
 * sizeof(DEVMODEW) plus 80 private bytes and returns 7 copies, or the input's copies plus one when
 * an input is merged, so the expected numbers below come from that rule.
 */
#include <winplat/text/codepage.h>

#include <cstring>

#include "spooler_fixture.h"

namespace {

// Printers whose driver's interface library is one of the test libraries, or the model's
// empty stand-in.
class DocumentPropertiesTest : public spooltest::ModelPrinterTest {
 protected:
  // Installs both test libraries after the base fixture's own setup, so each test can open "Full"
  // or "Convert" as well as the base printer.
  void SetUp() override {
    spooltest::ModelPrinterTest::SetUp();
    Install(SPOOL_UI_FULL, u"SpoolUiFull.dll", u"Full Driver", u"Full");
    Install(SPOOL_UI_CONVERT, u"SpoolUiConvert.dll", u"Convert Driver", u"Convert");
  }
  // Copies `library` onto the host file behind the driver folder's Windows path, registers a
  // driver whose driver, data and config files are all that one file, then adds a printer on LPT2:
  // that uses the driver. The returned handle only proves that the add worked, so it is closed at
  // once; a failed ASSERT returns early from this void helper.
  void Install(const char* library, std::u16string leaf, std::u16string driver, std::u16string printer) {
    std::u16string folder = u"C:\\WINDOWS\\system32\\spool\\DRIVERS\\W32X86\\3";
    // ResolveWinPath maps the emulated Windows path to a host path: the copy goes to `host->host`,
    // while the driver record keeps the Windows form.
    auto host = winplat::ResolveWinPath(folder + u"\\" + leaf);
    ASSERT_TRUE(host);
    // overwrite_existing keeps the copy from failing when the file is already in place.
    std::filesystem::copy_file(library, host->host, std::filesystem::copy_options::overwrite_existing);
    std::u16string path = folder + u"\\" + leaf;
    // DRIVER_INFO_2W fields in order: version 3, name, no environment, then driver, data and
    // config file; the config file is the interface library whose entries these tests call.
    DRIVER_INFO_2W info = {3, driver.data(), nullptr, path.data(), path.data(), path.data()};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    std::u16string port = u"LPT2:", processor = u"WinPrint";
    PRINTER_INFO_2W p = {};
    p.pPrinterName = printer.data();
    p.pPortName = port.data();
    p.pDriverName = driver.data();
    p.pPrintProcessor = processor.data();
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
    ASSERT_TRUE(h) << GetLastError();
    ClosePrinter(h);
  }
};

// The size the full library reports: the wide record plus 80 bytes of driver-private data, which
// the ANSI test reads back as dmDriverExtra == 80.
constexpr LONG kWideSize = sizeof(DEVMODEW) + 80;

TEST_F(DocumentPropertiesTest, TheCallsReachTheDriversInterfaceLibrary) {
  HANDLE h = Open(u"Full", PRINTER_ACCESS_USE);
  // With no output buffer and mode 0, the call only returns the size that is needed.
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, nullptr, nullptr, 0), kWideSize);
  std::vector<BYTE> out(kWideSize);
  auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
  // With DM_OUT_BUFFER the library fills in its default record and the call returns 1 (IDOK).
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, dm, nullptr, DM_OUT_BUFFER), 1);
  EXPECT_EQ(std::u16string(dm->dmDeviceName), u"Full");  // the printer's name stood in for the device name
  EXPECT_EQ(dm->dmCopies, 7);
  // The filled record is copied and used as the input, so the merge shows up as 7 copies becoming
  // 8.
  std::vector<BYTE> in = out;
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, const_cast<LPWSTR>(u"Given"), dm, reinterpret_cast<DEVMODEW*>(in.data()),
                                DM_IN_BUFFER | DM_OUT_BUFFER),
            1);
  // A device name passed to the call replaces the printer's name in the output.
  EXPECT_EQ(std::u16string(dm->dmDeviceName), u"Given");
  EXPECT_EQ(dm->dmCopies, 8);
  EXPECT_EQ(AdvancedDocumentPropertiesW(nullptr, h, nullptr, dm, dm), 1);
  EXPECT_TRUE(PrinterPropertiesW(reinterpret_cast<HWND>(static_cast<uintptr_t>(5)), h));
  ClosePrinter(h);
  // Without a handle the printer is opened by its name for the call.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(u"Full"), nullptr, nullptr, 0), kWideSize);
  // A name that opens no printer fails the temporary open, so the call returns -1 with
  // ERROR_INVALID_PRINTER_NAME.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(u"Missing"), nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(DocumentPropertiesTest, TheAnsiFormConvertsTheDeviceModesBothWays) {
  HANDLE h = Open(u"Full", PRINTER_ACCESS_USE);
  LONG size = DocumentPropertiesA(nullptr, h, nullptr, nullptr, nullptr, 0);
  // The ANSI record is 64 bytes smaller, because dmDeviceName and dmFormName hold 32 characters
  // each at one byte per character instead of two.
  ASSERT_EQ(size, kWideSize - 64);
  // Because the buffer is prefilled with 0xEE, a 0xAB in its last byte can only come from the
  // private data that was converted and copied.
  std::vector<BYTE> out(size, 0xEE);
  auto* dm = reinterpret_cast<DEVMODEA*>(out.data());
  ASSERT_EQ(DocumentPropertiesA(nullptr, h, const_cast<LPSTR>("Full"), dm, nullptr, DM_OUT_BUFFER), 1);
  EXPECT_STREQ(reinterpret_cast<char*>(dm->dmDeviceName), "Full");
  // After conversion dmSize is the ANSI header size, while dmDriverExtra keeps the library's 80
  // bytes unchanged.
  EXPECT_EQ(dm->dmSize, sizeof(DEVMODEA));
  EXPECT_EQ(dm->dmDriverExtra, 80);
  EXPECT_EQ(dm->dmCopies, 7);
  EXPECT_EQ(out.back(), 0xAB);  // the private part, moved up with the record
  std::vector<BYTE> in = out;
  ASSERT_EQ(DocumentPropertiesA(nullptr, h, nullptr, dm, reinterpret_cast<DEVMODEA*>(in.data()),
                                DM_IN_BUFFER | DM_OUT_BUFFER),
            1);
  EXPECT_EQ(dm->dmCopies, 8);
  // An input that is no device mode is refused before the library sees it.
  reinterpret_cast<DEVMODEA*>(in.data())->dmSize = 40;
  EXPECT_EQ(DocumentPropertiesA(nullptr, h, nullptr, dm, reinterpret_cast<DEVMODEA*>(in.data()),
                                DM_IN_BUFFER | DM_OUT_BUFFER),
            -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ClosePrinter(h);
}

// The input device mode reaches the library only with DM_IN_BUFFER, in both forms: the
// library takes any input it is given (copies + 1; 7 without).
TEST_F(DocumentPropertiesTest, TheInputIsMergedOnlyWithDmInBuffer) {
  HANDLE h = Open(u"Full", PRINTER_ACCESS_USE);
  // Each case pairs a mode with the copies expected back. The input carries 3, so 4 means it was
  // merged (3 + 1) and 7 means the library saw no input, even when DM_IN_PROMPT is set.
  struct Case {
    DWORD mode;
    short copies;
  } cases[] = {
      {DM_OUT_BUFFER, 7},
      {DM_OUT_BUFFER | DM_IN_PROMPT, 7},
      {DM_IN_BUFFER | DM_OUT_BUFFER, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    std::vector<BYTE> wideIn(kWideSize, 0), wideOut(kWideSize, 0);
    auto* in = reinterpret_cast<DEVMODEW*>(wideIn.data());
    // The input is a valid wide record with the full 80-byte private part, so only the mode
    // decides whether it is used.
    in->dmSize = sizeof(DEVMODEW);
    in->dmDriverExtra = kWideSize - sizeof(DEVMODEW);
    in->dmCopies = 3;
    auto* out = reinterpret_cast<DEVMODEW*>(wideOut.data());
    EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, out, in, c.mode), 1);
    EXPECT_EQ(out->dmCopies, c.copies) << "wide";

    // The ANSI buffers are 64 bytes shorter, for the narrower header, while the private part keeps
    // its length.
    std::vector<BYTE> ansiIn(kWideSize - 64, 0), ansiOut(kWideSize - 64, 0);
    auto* inA = reinterpret_cast<DEVMODEA*>(ansiIn.data());
    inA->dmSize = sizeof(DEVMODEA);
    inA->dmDriverExtra = in->dmDriverExtra;
    inA->dmCopies = 3;
    auto* outA = reinterpret_cast<DEVMODEA*>(ansiOut.data());
    EXPECT_EQ(DocumentPropertiesA(nullptr, h, nullptr, outA, inA, c.mode), 1);
    EXPECT_EQ(outA->dmCopies, c.copies) << "ansi";
  }
  ClosePrinter(h);
}

// A call that names no printer it can reach fails with a reason, in both forms.
TEST_F(DocumentPropertiesTest, AFailureSaysWhy) {
  // A server handle (empty name) is an open handle that names no printer; it gives the third case.
  HANDLE server = Open(u"", SERVER_ACCESS_ENUMERATE);
  struct Case {
    const char* what;
    HANDLE printer;
    const char* name;
    DWORD error;
  } cases[] = {
      {"no printer and no name", nullptr, nullptr, ERROR_INVALID_PARAMETER},
      {"a name of no printer", nullptr, "Missing", ERROR_INVALID_PRINTER_NAME},
      {"the server's handle", server, nullptr, ERROR_INVALID_HANDLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The wide name is built from the same text, so both forms see the same name; a null name
    // stays null and does not become empty.
    std::u16string wideName = c.name ? winplat::AnsiToWide(c.name) : u"";
    LPWSTR wide = c.name ? wideName.data() : nullptr;
    LPSTR ansi = const_cast<LPSTR>(c.name);
    // Last error is cleared before each call, so the check proves that the call itself set it.
    SetLastError(0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, c.printer, wide, nullptr, nullptr, 0), -1);
    EXPECT_EQ(GetLastError(), c.error);
    SetLastError(0);
    EXPECT_EQ(DocumentPropertiesA(nullptr, c.printer, ansi, nullptr, nullptr, 0), -1);
    EXPECT_EQ(GetLastError(), c.error);
    SetLastError(0);
    // AdvancedDocumentPropertiesW reports failure as 0, not -1.
    EXPECT_EQ(AdvancedDocumentPropertiesW(nullptr, c.printer, wide, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), c.error);
  }
  ClosePrinter(server);
}

TEST_F(DocumentPropertiesTest, ALibraryWithoutTheEntriesOnlyTellsTheSize) {
  // The Convert library can only give the size: mode 0 still returns kWideSize, but asking for
  // output fails with -1, and the base printer fails even the size query.
  struct Case {
    const char16_t* printer;
    DWORD mode;
    LONG result;
  } cases[] = {
      {u"Convert", 0, kWideSize},
      {u"Convert", DM_OUT_BUFFER, -1},
      {u"RV4400", 0, -1},  // the stand-in library does not even load
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(winplat::ToUtf8(c.printer));
    HANDLE h = Open(c.printer, PRINTER_ACCESS_USE);
    std::vector<BYTE> out(kWideSize);
    // An output pointer is passed only when the mode asks for one, so the size query goes in with
    // null.
    EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, c.mode ? reinterpret_cast<DEVMODEW*>(out.data()) : nullptr,
                                  nullptr, c.mode),
              c.result);
    ClosePrinter(h);
  }
  HANDLE h = Open(u"Convert", PRINTER_ACCESS_USE);
  EXPECT_EQ(AdvancedDocumentPropertiesW(nullptr, h, nullptr, nullptr, nullptr), 0);
  // The missing entries show up as ERROR_NOT_SUPPORTED, both for AdvancedDocumentPropertiesW and
  // for PrinterPropertiesW.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_FALSE(PrinterPropertiesW(nullptr, h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  ClosePrinter(h);
  HANDLE server = Open(u"", SERVER_ACCESS_ENUMERATE);
  // A server handle names no printer, so even the size query fails.
  EXPECT_EQ(DocumentPropertiesW(nullptr, server, nullptr, nullptr, nullptr, 0), -1);
  ClosePrinter(server);
}

}  // namespace
