#include <win/windows.h>
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>

#include <model_printer.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "interface_fixture.h"

namespace {

// The printer interface library loaded from the machine's driver folder, as the spooler does.
class DeviceCapabilitiesTest : public prniftest::InterfaceTest {
 protected:
  void SetUp() override {
    prniftest::InterfaceTest::SetUp();
    caps_ = Entry<PFN_DrvDeviceCapabilities>("DrvDeviceCapabilities");
    ASSERT_TRUE(caps_);
  }
  void AddCustom(const char16_t* name, LONG id) {
    FORM_INFO_1W f = {};
    f.pName = const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(name));
    f.Size = {120000, 180000};
    f.ImageableArea = {2, id, 120000, 180000};
    ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&f)));
  }
  DWORD Ask(DWORD capability, void* out = nullptr, DEVMODEW* dm = nullptr) {
    return caps_(printer_, const_cast<PWSTR>(u"RV4400"), static_cast<WORD>(capability), out, dm);
  }
  PFN_DrvDeviceCapabilities caps_ = nullptr;
};

constexpr DWORD kError = 0xFFFFFFFF;

TEST_F(DeviceCapabilitiesTest, EveryCapabilityCodeAnswersAsTheDriverPromises) {
  AddCustom(u"Custom 1", 266);
  AddCustom(u"Custom 2", 267);
  struct Case {
    DWORD capability;
    DWORD answer;     // the count or the value
    size_t slot;      // bytes per entry the buffer form writes, 0 when it writes nothing
  } cases[] = {
      {0, kError, 0},          {DC_FIELDS, 0xEF03, 0},      {DC_PAPERS, 15, 2},
      {DC_PAPERSIZE, 15, 8},   {DC_MINEXTENT, 0x05C803E8, 0}, {DC_MAXEXTENT, 0x10680B9A, 0},
      {DC_BINS, 3, 2},         {DC_DUPLEX, 0, 0},           {DC_SIZE, 220, 0},
      {DC_EXTRA, 892, 0},      {DC_VERSION, 0x401, 0},      {DC_DRIVER, 0x500, 0},
      {DC_ENUMRESOLUTIONS, 3, 8}, {DC_TRUETYPE, DCTT_BITMAP, 0}, {DC_ORIENTATION, 270, 0},
      {DC_COPIES, 99, 0},      {DC_BINADJUST, kError, 0},   {DC_EMF_COMPLIANT, kError, 0},
      {DC_DATATYPE_PRODUCED, kError, 0}, {DC_COLLATE, 1, 0}, {DC_MANUFACTURER, kError, 0},
      {DC_MODEL, kError, 0},   {DC_PERSONALITY, kError, 0}, {DC_PRINTRATE, 22, 0},
      {DC_PRINTRATEUNIT, PRINTRATEUNIT_PPM, 0}, {DC_PRINTERMEM, kError, 0}, {DC_STAPLE, 0, 0},
      {DC_PRINTRATEPPM, kError, 0}, {DC_COLORDEVICE, 0, 0}, {DC_NUP, kError, 0},
      {DC_MEDIATYPENAMES, kError, 0}, {DC_MEDIATYPES, kError, 0}, {36, kError, 0},
      {40, kError, 0},         {0x10000 | DC_PAPERS, 15, 2},  // only the low 16 bits count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capability);
    EXPECT_EQ(Ask(c.capability), c.answer);
    if (!c.slot) continue;
    // The buffer call agrees with the count call and writes exactly count slots.
    std::vector<BYTE> out(c.answer * c.slot + 16, 0xA5);
    EXPECT_EQ(Ask(c.capability, out.data()), c.answer);
    for (size_t i = c.answer * c.slot; i < out.size(); ++i) ASSERT_EQ(out[i], 0xA5) << "overrun at " << i;
  }

  std::vector<WORD> ids(15);
  ASSERT_EQ(Ask(DC_PAPERS, ids.data()), 15u);
  EXPECT_EQ(ids, (std::vector<WORD>{1, 9, 5, 11, 13, 12, 8, 43, 69, 260, 262, 264, 91, 266, 267}));
  std::vector<POINT> sizes(15);
  ASSERT_EQ(Ask(DC_PAPERSIZE, sizes.data()), 15u);
  EXPECT_EQ(sizes[0].x, 2159);
  EXPECT_EQ(sizes[0].y, 2794);
  EXPECT_EQ(sizes[1].x, 2100);
  EXPECT_EQ(sizes[1].y, 2970);
  std::vector<WORD> bins(3);
  Ask(DC_BINS, bins.data());
  EXPECT_EQ(bins, (std::vector<WORD>{7, 4, 14}));
  std::vector<LONG> res(6);
  Ask(DC_ENUMRESOLUTIONS, res.data());
  EXPECT_EQ(res, (std::vector<LONG>{300, 300, 600, 600, 1200, 1200}));
  WCHAR deps[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(Ask(DC_FILEDEPENDENCIES, deps), 0u);
  EXPECT_EQ(deps[0], 0);
  EXPECT_EQ(deps[1], u'x');
}

TEST_F(DeviceCapabilitiesTest, NamesComeFromTheResourceLibraryInFixedSlots) {
  AddCustom(u"Custom 1", 266);
  std::vector<WCHAR> bins(3 * 24 + 8, u'#');
  ASSERT_EQ(Ask(DC_BINNAMES, bins.data()), 3u);
  EXPECT_EQ(std::u16string(&bins[0]), u"\u81ea\u52a8\u9009\u62e9");  // auto select
  EXPECT_EQ(std::u16string(&bins[24]), u"\u624b\u52a8\u7eb8\u76d2");  // manual tray
  EXPECT_EQ(std::u16string(&bins[48]), u"\u4e3b\u7eb8\u76d2");         // main tray
  EXPECT_EQ(bins[72], u'#');

  for (DWORD capability : {DC_PAPERNAMES, DC_MEDIAREADY}) {
    std::vector<WCHAR> names(14 * 64 + 8, u'#');
    ASSERT_EQ(Ask(capability, names.data()), 14u);
    EXPECT_EQ(std::u16string(&names[0]), u"Letter (8 1/2 x 11 inch)");
    EXPECT_EQ(std::u16string(&names[64]), u"A4 (210 x 297 mm)");
    EXPECT_EQ(std::u16string(&names[13 * 64]), u"Custom 1");
    EXPECT_EQ(names[14 * 64], u'#');
  }
}

TEST_F(DeviceCapabilitiesTest, WithoutTheResourceLibraryNamesAreZeroButCountsWork) {
  FreeLibrary(library_);
  library_ = nullptr;
  ASSERT_TRUE(DeleteFileW(u"C:\\WINDOWS\\system32\\spool\\DRIVERS\\W32X86\\3\\RV442rc.dll")) << GetLastError();
  library_ = LoadLibraryW(u"C:\\WINDOWS\\system32\\spool\\DRIVERS\\W32X86\\3\\RV442pi.dll");
  ASSERT_TRUE(library_);
  // The reloaded library may lie elsewhere: take its entry again.
  caps_ = reinterpret_cast<PFN_DrvDeviceCapabilities>(
      reinterpret_cast<void*>(GetProcAddress(library_, "DrvDeviceCapabilities")));
  ASSERT_TRUE(caps_);
  std::vector<WCHAR> names(13 * 64, u'#');
  EXPECT_EQ(Ask(DC_BINNAMES, names.data()), 0u);
  EXPECT_EQ(Ask(DC_PAPERNAMES, names.data()), 0u);
  EXPECT_EQ(names[0], u'#');
  EXPECT_EQ(Ask(DC_BINNAMES), 3u);
  EXPECT_EQ(Ask(DC_PAPERNAMES), 13u);
}

TEST_F(DeviceCapabilitiesTest, TheCallersDeviceModeShapesTheFields) {
  DEVMODEW dm = {};
  dm.dmSize = sizeof dm;
  dm.dmSpecVersion = 0x401;
  dm.dmFields = DM_FORMNAME;
  std::memcpy(dm.dmFormName, u"Custom 1", 18);
  DWORD fields = Ask(DC_FIELDS, nullptr, &dm);
  EXPECT_TRUE(fields & DM_FORMNAME);
  EXPECT_FALSE(fields & DM_PAPERSIZE);
  dm.dmSize = 100;  // not a device mode: every capability fails
  EXPECT_EQ(Ask(DC_FIELDS, nullptr, &dm), kError);
  EXPECT_EQ(Ask(DC_COPIES, nullptr, &dm), kError);
}

TEST_F(DeviceCapabilitiesTest, GdiReachesTheExportThroughThePrinter) {
  EXPECT_EQ(DeviceCapabilitiesW(u"RV4400", u"LPT1:", DC_COPIES, nullptr, nullptr), 99);
  EXPECT_EQ(DeviceCapabilitiesW(u"RV4400", u"LPT1:", DC_PAPERS, nullptr, nullptr), 13);
  EXPECT_EQ(DeviceCapabilitiesW(u"No Such Printer", u"LPT1:", DC_COPIES, nullptr, nullptr), -1);
}

// The ANSI form: names in the machine's code page in slots of the same count of bytes, the
// size of the ANSI record, everything else as the wide form gives it.
TEST_F(DeviceCapabilitiesTest, TheAnsiFormConvertsNamesAndTheRecordSize) {
  const int papers = DeviceCapabilitiesW(u"RV4400", u"LPT1:", DC_PAPERNAMES, nullptr, nullptr);
  ASSERT_GT(papers, 0);
  EXPECT_EQ(DeviceCapabilitiesA("RV4400", "LPT1:", DC_PAPERNAMES, nullptr, nullptr), papers);
  std::vector<WCHAR> wide(static_cast<size_t>(papers) * 64);
  std::vector<char> ansi(static_cast<size_t>(papers) * 64, 'x');
  ASSERT_EQ(DeviceCapabilitiesW(u"RV4400", u"LPT1:", DC_PAPERNAMES, wide.data(), nullptr), papers);
  ASSERT_EQ(DeviceCapabilitiesA("RV4400", "LPT1:", DC_PAPERNAMES, ansi.data(), nullptr), papers);
  for (int i = 0; i < papers; ++i)
    EXPECT_EQ(winplat::AnsiToWide(ansi.data() + i * 64), std::u16string(winplat::WideView(&wide[i * 64]))) << i;
  EXPECT_EQ(DeviceCapabilitiesA("RV4400", "LPT1:", DC_SIZE, nullptr, nullptr),
            DeviceCapabilitiesW(u"RV4400", u"LPT1:", DC_SIZE, nullptr, nullptr) - 64);
  LONG a[16] = {}, w[16] = {};
  const int resolutions = DeviceCapabilitiesA("RV4400", "LPT1:", DC_ENUMRESOLUTIONS, reinterpret_cast<LPSTR>(a), nullptr);
  ASSERT_EQ(resolutions, DeviceCapabilitiesW(u"RV4400", u"LPT1:", DC_ENUMRESOLUTIONS, reinterpret_cast<LPWSTR>(w), nullptr));
  EXPECT_EQ(std::memcmp(a, w, sizeof a), 0);
  // The caller's ANSI device mode shapes the answer as the wide one does.
  struct {
    DEVMODEA dm;
    BYTE priv[892];  // the driver's private part
  } landscape = {};
  landscape.dm.dmSize = sizeof(DEVMODEA);
  landscape.dm.dmSpecVersion = DM_SPECVERSION;
  landscape.dm.dmFields = DM_ORIENTATION;
  landscape.dm.dmOrientation = DMORIENT_LANDSCAPE;
  EXPECT_GT(DeviceCapabilitiesA("RV4400", "LPT1:", DC_FIELDS, nullptr, &landscape.dm), 0);
  DEVMODEA cut = landscape.dm;
  cut.dmSize = 10;
  EXPECT_EQ(DeviceCapabilitiesA("RV4400", "LPT1:", DC_FIELDS, nullptr, &cut), -1);
}

// Every capability index through both forms: the same count, the same entries (names
// converted, everything else byte for byte), and nothing written past the entries the count
// covers. Each buffer has room for twice the entries, so that an overrun lands in the guard.
TEST_F(DeviceCapabilitiesTest, TheAnsiFormAgreesWithTheWideFormForEveryCapability) {
  AddCustom(u"Custom 1", 266);
  struct Entry {
    WORD capability;
    size_t bytes;  // of one entry of the wide form; 0: the capability writes nothing
    bool text;     // names: half the bytes in the ANSI form
  };
  const Entry slots[] = {
      {DC_PAPERS, 2, false},           {DC_PAPERSIZE, 8, false},     {DC_BINS, 2, false},
      {DC_BINNAMES, 48, true},         {DC_ENUMRESOLUTIONS, 8, false}, {DC_FILEDEPENDENCIES, 128, true},
      {DC_PAPERNAMES, 128, true},      {DC_PERSONALITY, 64, true},   {DC_MEDIAREADY, 128, true},
      {DC_NUP, 4, false},              {DC_MEDIATYPENAMES, 128, true}, {DC_MEDIATYPES, 4, false},
  };
  constexpr BYTE kGuard = 0xA5;
  // Bytes from the start up to the last one written.
  auto extent = [](const std::vector<BYTE>& b) {
    size_t n = b.size();
    while (n > 0 && b[n - 1] == kGuard) --n;
    return n;
  };
  for (WORD capability = 0; capability <= 40; ++capability) {
    SCOPED_TRACE(capability);
    Entry entry = {capability, 0, false};
    for (const auto& e : slots)
      if (e.capability == capability) entry = e;
    const int wideCount = DeviceCapabilitiesW(u"RV4400", u"LPT1:", capability, nullptr, nullptr);
    const int ansiCount = DeviceCapabilitiesA("RV4400", "LPT1:", capability, nullptr, nullptr);
    // The ANSI caller asks for the size of the ANSI record.
    EXPECT_EQ(ansiCount, capability == DC_SIZE ? wideCount - 64 : wideCount);

    const size_t wideEntry = entry.bytes, ansiEntry = entry.text ? entry.bytes / 2 : entry.bytes;
    const size_t count = entry.bytes && wideCount > 0 ? static_cast<size_t>(wideCount) : 0;
    std::vector<BYTE> wide(2 * count * wideEntry + 256, kGuard), ansi(2 * count * ansiEntry + 256, kGuard);
    const int wideAnswer =
        DeviceCapabilitiesW(u"RV4400", u"LPT1:", capability, reinterpret_cast<LPWSTR>(wide.data()), nullptr);
    const int ansiAnswer =
        DeviceCapabilitiesA("RV4400", "LPT1:", capability, reinterpret_cast<LPSTR>(ansi.data()), nullptr);
    EXPECT_EQ(wideAnswer, wideCount);
    EXPECT_EQ(ansiAnswer, ansiCount);

    // Only the entries are written; an empty list of names is one empty string.
    const size_t emptyList = entry.text && count == 0 ? 1 : 0;
    EXPECT_LE(extent(wide), std::max(count * wideEntry, emptyList * 2));
    EXPECT_LE(extent(ansi), std::max(count * ansiEntry, emptyList));
    EXPECT_EQ(extent(ansi), entry.text ? extent(wide) / 2 : extent(wide));
    for (size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      const BYTE* w = wide.data() + i * wideEntry;
      const BYTE* a = ansi.data() + i * ansiEntry;
      if (!entry.text) {
        EXPECT_EQ(std::memcmp(a, w, wideEntry), 0);
        continue;
      }
      const auto* name = reinterpret_cast<const char16_t*>(w);
      std::u16string wideName(name, std::find(name, name + ansiEntry, u'\0'));
      std::string ansiName(reinterpret_cast<const char*>(a), strnlen(reinterpret_cast<const char*>(a), ansiEntry));
      EXPECT_EQ(winplat::AnsiToWide(ansiName), wideName);
    }
  }
}

TEST_F(DeviceCapabilitiesTest, EveryJobIsAccepted) {
  auto query = reinterpret_cast<BOOL (*)(PDEVQUERYPRINT_INFO)>(
      reinterpret_cast<void*>(GetProcAddress(library_, "DevQueryPrintEx")));
  ASSERT_TRUE(query);
  WCHAR text[8] = {u'x'};
  DEVQUERYPRINT_INFO info = {sizeof info, 1, printer_, nullptr, text, 8, 0};
  EXPECT_TRUE(query(&info));
  EXPECT_EQ(text[0], u'x');
}

}  // namespace
