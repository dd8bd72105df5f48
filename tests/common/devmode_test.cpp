#include <devmode.h>
#include <tables.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <model_printer.h>

#include "machine_fixture.h"

namespace {

template <class T>
void Put(std::vector<BYTE>& bytes, size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

void PutText(std::vector<BYTE>& bytes, size_t offset, const char16_t* text) {
  for (size_t i = 0; text[i]; ++i) Put<WORD>(bytes, offset + 2 * i, text[i]);
}

// The default record as the persisted format has it, byte by byte.
std::vector<BYTE> ExpectedDefault(bool metric, const char16_t* device, const char16_t* preset) {
  std::vector<BYTE> b(1112, 0);
  PutText(b, 0, device);
  Put<WORD>(b, 64, 0x401);
  Put<WORD>(b, 66, 0x500);
  Put<WORD>(b, 68, 220);
  Put<WORD>(b, 70, 892);
  Put<DWORD>(b, 72, 0xEF03);
  Put<short>(b, 76, 1);
  Put<short>(b, 78, metric ? 9 : 1);
  Put<short>(b, 80, metric ? 2970 : 2794);
  Put<short>(b, 82, metric ? 2100 : 2159);
  Put<short>(b, 84, 100);
  Put<short>(b, 86, 1);
  Put<short>(b, 88, 7);
  Put<short>(b, 90, 600);
  Put<short>(b, 92, 1);
  Put<short>(b, 96, 600);
  Put<short>(b, 98, 1);
  Put<DWORD>(b, 180, 1);
  Put<DWORD>(b, 196, 1);
  Put<DWORD>(b, 200, 0x101);
  const size_t p = 220;
  Put<DWORD>(b, p + 0, 0x56495250);
  Put<WORD>(b, p + 8, 2100);
  Put<WORD>(b, p + 10, 2970);
  Put<WORD>(b, p + 12, 827);
  Put<WORD>(b, p + 14, 1170);
  Put<DWORD>(b, p + 20, 1);
  Put<DWORD>(b, p + 760, 1);
  Put<DWORD>(b, p + 764, 1);
  Put<DWORD>(b, p + 784, 1);
  Put<DWORD>(b, p + 788, 2);
  Put<DWORD>(b, p + 808, 2);
  PutText(b, p + 812, preset);
  return b;
}

class DevmodeTest : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    ResetFactoryNameCache();
    g_bMetric = TRUE;
  }
  DRIVER_DEVMODE Default() {
    DRIVER_DEVMODE dm;
    SetDefaultDevmode(&dm, u"RV4400");
    return dm;
  }
};

TEST_F(DevmodeTest, DefaultRecordMatchesThePersistedBytesInBothLocales) {
  for (bool metric : {true, false}) {
    g_bMetric = metric;
    DRIVER_DEVMODE dm;
    std::memset(&dm, 0xCC, sizeof dm);
    ASSERT_TRUE(SetDefaultDevmode(&dm, u"Hadrel RV4400"));
    auto expected = ExpectedDefault(metric, u"Hadrel RV4400", u"Factory Default");
    const BYTE* got = reinterpret_cast<const BYTE*>(&dm);
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "byte " << i << " metric " << metric;
  }
}

TEST_F(DevmodeTest, FactoryPresetNameComesFromTheResourceLibraryOncePerCache) {
  std::string error;
  ASSERT_TRUE(rvinstall::InstallModelPrinter(rvtest::BuildDir() / "package", u"RV4400", u"LPT1:", &error)) << error;
  DRIVER_DEVMODE dm = Default();
  EXPECT_EQ(std::u16string(dm.dmPrivate.PresetName), u"\u5382\u5bb6\u9ed8\u8ba4\u503c");  // factory default
  // Loaded once: a later change of the library is seen only after the cache is reset.
  ASSERT_TRUE(DeleteFileW(u"C:\\WINDOWS\\system32\\spool\\DRIVERS\\W32X86\\3\\RV442rc.dll"));
  dm = Default();
  EXPECT_EQ(std::u16string(dm.dmPrivate.PresetName), u"\u5382\u5bb6\u9ed8\u8ba4\u503c");
  ResetFactoryNameCache();
  dm = Default();
  EXPECT_EQ(std::u16string(dm.dmPrivate.PresetName), u"Factory Default");
}

TEST_F(DevmodeTest, StringCopyIsBoundedAndZeroFilled) {
  WCHAR dst[40];
  std::fill(std::begin(dst), std::end(dst), u'#');
  const char16_t* forty = u"0123456789012345678901234567890123456789";
  CopyStringZeroFill(dst, forty, 32);
  EXPECT_EQ(std::u16string(dst), std::u16string(forty, 31));
  EXPECT_EQ(dst[32], u'#');
  CopyStringZeroFill(dst, u"ab", 5);
  EXPECT_EQ(dst[0], u'a');
  EXPECT_EQ(dst[2], 0);
  EXPECT_EQ(dst[4], 0);
  EXPECT_EQ(dst[5], u'5');
  std::fill(std::begin(dst), std::end(dst), u'#');
  CopyStringZeroFill(dst, u"ab", 0);
  EXPECT_EQ(dst[0], u'#');
}

TEST_F(DevmodeTest, LookupsSkipDisabledRowsAndOtherIds) {
  EXPECT_EQ(FindPaperIndex(9), 1);
  EXPECT_EQ(FindPaperIndex(91), 12);
  EXPECT_EQ(FindPaperIndex(256), -1);
  EXPECT_EQ(FindPaperIndex(266), -1);
  EXPECT_EQ(FindResolutionIndex(360), -1);
  EXPECT_EQ(FindResolutionIndex(1200), 3);
  EXPECT_EQ(FindResolutionIndex(0), -1);
}

// An incoming record: a fresh default with the given public edits.
struct MergeCase {
  const char* name;
  void (*edit)(DEVMODEW*);
  void (*check)(const DRIVER_DEVMODE&);
};

void Fields(DEVMODEW* d, DWORD f) { d->dmFields = f; }

const MergeCase kMergeCases[] = {
    {"scale 24", [](DEVMODEW* d) { d->dmScale = 24; }, [](const DRIVER_DEVMODE& r) { EXPECT_EQ(r.dmPublic.dmScale, 100); }},
    {"scale 25", [](DEVMODEW* d) { d->dmScale = 25; }, [](const DRIVER_DEVMODE& r) { EXPECT_EQ(r.dmPublic.dmScale, 25); }},
    {"scale 400", [](DEVMODEW* d) { d->dmScale = 400; }, [](const DRIVER_DEVMODE& r) { EXPECT_EQ(r.dmPublic.dmScale, 400); }},
    {"scale 401", [](DEVMODEW* d) { d->dmScale = 401; }, [](const DRIVER_DEVMODE& r) { EXPECT_EQ(r.dmPublic.dmScale, 100); }},
    {"copies 0", [](DEVMODEW* d) { d->dmCopies = 0; }, [](const DRIVER_DEVMODE& r) { EXPECT_EQ(r.dmPublic.dmCopies, 1); }},
    {"copies 99", [](DEVMODEW* d) { d->dmCopies = 99; }, [](const DRIVER_DEVMODE& r) { EXPECT_EQ(r.dmPublic.dmCopies, 99); }},
    {"copies 100", [](DEVMODEW* d) { d->dmCopies = 100; }, [](const DRIVER_DEVMODE& r) { EXPECT_EQ(r.dmPublic.dmCopies, 1); }},
    {"copies without bit",
     [](DEVMODEW* d) {
       d->dmCopies = 50;
       Fields(d, d->dmFields & ~DM_COPIES);
     },
     [](const DRIVER_DEVMODE& r) { EXPECT_EQ(r.dmPublic.dmCopies, 7); }},
    {"quality 360", [](DEVMODEW* d) { d->dmPrintQuality = 360; },
     [](const DRIVER_DEVMODE& r) {
       EXPECT_EQ(r.dmPublic.dmPrintQuality, 600);
       EXPECT_EQ(r.dmPublic.dmYResolution, 600);
     }},
    {"quality draft", [](DEVMODEW* d) { d->dmPrintQuality = DMRES_DRAFT; },
     [](const DRIVER_DEVMODE& r) { EXPECT_EQ(r.dmPublic.dmPrintQuality, 600); }},
    {"quality 1200", [](DEVMODEW* d) { d->dmPrintQuality = 1200, d->dmYResolution = 300; },
     [](const DRIVER_DEVMODE& r) {
       EXPECT_EQ(r.dmPublic.dmPrintQuality, 1200);
       EXPECT_EQ(r.dmPublic.dmYResolution, 1200);
     }},
    {"orientation 3", [](DEVMODEW* d) { d->dmOrientation = 3; },
     [](const DRIVER_DEVMODE& r) { EXPECT_EQ(r.dmPublic.dmOrientation, 1); }},
    {"landscape", [](DEVMODEW* d) { d->dmOrientation = 2; },
     [](const DRIVER_DEVMODE& r) { EXPECT_EQ(r.dmPublic.dmOrientation, 2); }},
    {"duplex 2", [](DEVMODEW* d) { d->dmDuplex = 2; }, [](const DRIVER_DEVMODE& r) { EXPECT_EQ(r.dmPublic.dmDuplex, 0); }},
    {"duplex 5", [](DEVMODEW* d) { d->dmDuplex = 5; },
     [](const DRIVER_DEVMODE& r) {
       EXPECT_EQ(r.dmPublic.dmDuplex, 5);
       EXPECT_FALSE(r.dmPublic.dmFields & DM_DUPLEX);
     }},
    {"collate 1", [](DEVMODEW* d) { d->dmCollate = 1; }, [](const DRIVER_DEVMODE& r) { EXPECT_EQ(r.dmPublic.dmCollate, 1); }},
    {"collate 2 leaves the bit as it was (set by the defaults)",
     [](DEVMODEW* d) { d->dmCollate = 2; },
     [](const DRIVER_DEVMODE& r) {
       EXPECT_EQ(r.dmPublic.dmCollate, 0);
       EXPECT_TRUE(r.dmPublic.dmFields & DM_COLLATE);
     }},
    {"media 257", [](DEVMODEW* d) { d->dmMediaType = 257; },
     [](const DRIVER_DEVMODE& r) { EXPECT_EQ(r.dmPublic.dmMediaType, 257u); }},
    {"colour forced mono", [](DEVMODEW* d) { d->dmColor = 2; }, [](const DRIVER_DEVMODE& r) { EXPECT_EQ(r.dmPublic.dmColor, 1); }},
    {"user size", [](DEVMODEW* d) {
       d->dmPaperSize = 256, d->dmPaperWidth = 900, d->dmPaperLength = 5000;
       Fields(d, d->dmFields | DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_FORMNAME);
     },
     [](const DRIVER_DEVMODE& r) {
       EXPECT_EQ(r.dmPublic.dmPaperSize, 256);
       EXPECT_EQ(r.dmPublic.dmPaperWidth, 900);
       EXPECT_EQ(r.dmPublic.dmPaperLength, 5000);
       EXPECT_FALSE(r.dmPublic.dmFields & DM_FORMNAME);
     }},
    {"paper id only", [](DEVMODEW* d) {
       d->dmPaperSize = 5;
       Fields(d, d->dmFields | DM_PAPERSIZE | DM_PAPERWIDTH);
     },
     [](const DRIVER_DEVMODE& r) {
       EXPECT_EQ(r.dmPublic.dmPaperSize, 5);
       EXPECT_FALSE(r.dmPublic.dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH | DM_FORMNAME));
     }},
    {"form by name", [](DEVMODEW* d) {
       CopyStringZeroFill(d->dmFormName, u"My Form", 32);
       Fields(d, (d->dmFields | DM_FORMNAME) & ~DM_PAPERSIZE);
     },
     [](const DRIVER_DEVMODE& r) {
       EXPECT_EQ(std::u16string(r.dmPublic.dmFormName), u"My Form");
       EXPECT_TRUE(r.dmPublic.dmFields & DM_FORMNAME);
       EXPECT_FALSE(r.dmPublic.dmFields & DM_PAPERSIZE);
     }},
};

TEST_F(DevmodeTest, MergeTakesValidFieldsAndRepairsTheRest) {
  for (const auto& c : kMergeCases) {
    DRIVER_DEVMODE dm = Default();
    dm.dmPublic.dmCopies = 7;
    DRIVER_DEVMODE in = Default();
    in.dmPrivate.Signature = 0;  // public fields only
    c.edit(&in.dmPublic);
    ASSERT_TRUE(MergeDevmode(&dm, &in.dmPublic)) << c.name;
    SCOPED_TRACE(c.name);
    c.check(dm);
  }
}

TEST_F(DevmodeTest, MergeOfPrivatePartsBySignatureAndSize) {
  DRIVER_DEVMODE in = Default();
  in.dmPrivate.Economy = 1;
  in.dmPrivate.PagesPerSheet = 4;
  in.dmPrivate.Density = 4;

  // Signed: taken whole.
  DRIVER_DEVMODE dm = Default();
  ASSERT_TRUE(MergeDevmode(&dm, &in.dmPublic));
  EXPECT_EQ(dm.dmPrivate.Economy, 1u);
  EXPECT_EQ(dm.dmPrivate.PagesPerSheet, 4u);

  // Unsigned: ignored entirely.
  in.dmPrivate.Signature = 0x12345678;
  dm = Default();
  ASSERT_TRUE(MergeDevmode(&dm, &in.dmPublic));
  EXPECT_EQ(dm.dmPrivate.Economy, 0u);
  EXPECT_EQ(dm.dmPrivate.Signature, DRIVER_SIGNATURE);

  // Signed but only 32 bytes long: the first 32 private bytes change, the rest stay.
  in = Default();
  in.dmPrivate.ReverseOrder = 1;
  in.dmPrivate.WatermarkPages = 2;  // offset 20, inside the first 32
  in.dmPrivate.Economy = 1;         // beyond
  in.dmPublic.dmDriverExtra = 32;
  dm = Default();
  ASSERT_TRUE(MergeDevmode(&dm, &in.dmPublic));
  EXPECT_EQ(dm.dmPrivate.ReverseOrder, 1u);
  EXPECT_EQ(dm.dmPrivate.WatermarkPages, 2u);
  EXPECT_EQ(dm.dmPrivate.Economy, 0u);

  // A 188-byte record with a signed private part right after it.
  std::vector<BYTE> small(188 + sizeof(DEVMODE_PRIV));
  DRIVER_DEVMODE src = Default();
  src.dmPrivate.Invert = 1;
  src.dmPublic.dmMediaType = 259;
  std::memcpy(small.data(), &src.dmPublic, 188);
  std::memcpy(small.data() + 188, &src.dmPrivate, sizeof(DEVMODE_PRIV));
  auto* rec = reinterpret_cast<DEVMODEW*>(small.data());
  rec->dmSize = 188;
  dm = Default();
  dm.dmPublic.dmMediaType = 262;
  ASSERT_TRUE(MergeDevmode(&dm, rec));
  EXPECT_EQ(dm.dmPrivate.Invert, 1u);
  EXPECT_EQ(dm.dmPublic.dmMediaType, 262u);  // beyond byte 188: kept
  EXPECT_EQ(dm.dmPublic.dmSize, 220);
}

TEST_F(DevmodeTest, MergeBringsASignedPrivatePartIntoRange) {
  DRIVER_DEVMODE in = Default();
  auto& p = in.dmPrivate;
  p.PagesPerSheet = 3;
  p.PageOrder = 0;
  p.BorderStyle = 7;
  p.WatermarkPages = 9;
  p.BackgroundKind = 2;
  p.Density = 5;
  p.Watermark.WatermarkSize = 1000;
  p.Watermark.WatermarkStyle = 4;
  p.Watermark.WatermarkAngle = 720;
  std::fill(std::begin(p.Watermark.WatermarkName), std::end(p.Watermark.WatermarkName), u'x');
  std::fill(std::begin(p.Watermark.WatermarkFace), std::end(p.Watermark.WatermarkFace), u'x');
  std::fill(std::begin(p.Watermark.WatermarkText), std::end(p.Watermark.WatermarkText), u'x');
  std::fill(std::begin(p.OverlayPath), std::end(p.OverlayPath), u'x');
  std::fill(std::begin(p.PresetName), std::end(p.PresetName), u'x');

  DRIVER_DEVMODE dm = Default();
  ASSERT_TRUE(MergeDevmode(&dm, &in.dmPublic));
  const auto& r = dm.dmPrivate;
  EXPECT_EQ(r.PagesPerSheet, 1u);
  EXPECT_EQ(r.PageOrder, 1u);
  EXPECT_EQ(r.BorderStyle, 0u);
  EXPECT_EQ(r.WatermarkPages, 1u);
  EXPECT_EQ(r.BackgroundKind, 0u);
  EXPECT_EQ(r.Density, 2u);
  EXPECT_EQ(r.Watermark.WatermarkSize, 288);
  EXPECT_EQ(r.Watermark.WatermarkStyle, 0);
  EXPECT_EQ(r.Watermark.WatermarkAngle, 360);
  EXPECT_EQ(std::u16string(r.Watermark.WatermarkName).size(), 31u);
  EXPECT_EQ(std::u16string(r.Watermark.WatermarkFace).size(), 31u);
  EXPECT_EQ(std::u16string(r.Watermark.WatermarkText).size(), 31u);
  EXPECT_EQ(std::u16string(r.OverlayPath).size(), 259u);
  EXPECT_EQ(std::u16string(r.PresetName).size(), 31u);
}

// The switches of a signed private part: the pages show 1 as on, the renderer acts on any
// value but 0; merged, every one is 0 or 1 and both read it alike.
TEST_F(DevmodeTest, MergeBringsEverySwitchToZeroOrOne) {
  const std::pair<const char*, DWORD DEVMODE_PRIV::*> fields[] = {
      {"ReverseOrder", &DEVMODE_PRIV::ReverseOrder}, {"Poster", &DEVMODE_PRIV::Poster},
      {"Booklet", &DEVMODE_PRIV::Booklet},           {"Economy", &DEVMODE_PRIV::Economy},
      {"Invert", &DEVMODE_PRIV::Invert},             {"Mirror", &DEVMODE_PRIV::Mirror},
      {"Rotate180", &DEVMODE_PRIV::Rotate180}};
  for (const auto& [name, field] : fields)
    for (DWORD value : {0u, 1u, 2u, 255u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(testing::Message() << name << " " << static_cast<int>(value));
      DRIVER_DEVMODE in = Default();
      in.dmPrivate.*field = value;
      DRIVER_DEVMODE dm = Default();
      ASSERT_TRUE(MergeDevmode(&dm, &in.dmPublic));
      EXPECT_EQ(dm.dmPrivate.*field, value ? 1u : 0u);
    }
}

// Poster and N-up exclude each other: the Layout page offers the poster instead of a page
// count and then clears the booklet box. A record that sets them together is resolved the
// same way, so the renderer never lays out a poster on a shared sheet.
TEST_F(DevmodeTest, MergeLetsAPosterWinOverPagesPerSheetAndBooklet) {
  struct Case {
    DWORD poster, pages, booklet;
    DWORD wantPages, wantBooklet;
  } cases[] = {
      {1, 4, 0, 1, 0}, {1, 2, 1, 1, 0}, {1, 9, 1, 1, 0}, {1, 1, 0, 1, 0},  // the poster wins
      {0, 4, 0, 4, 0}, {0, 2, 1, 2, 1},                                    // no poster: kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "poster " << c.poster << ", " << c.pages << " pages, booklet " << c.booklet);
    DRIVER_DEVMODE in = Default();
    in.dmPrivate.Poster = c.poster;
    in.dmPrivate.PagesPerSheet = c.pages;
    in.dmPrivate.Booklet = c.booklet;
    DRIVER_DEVMODE dm = Default();
    ASSERT_TRUE(MergeDevmode(&dm, &in.dmPublic));
    EXPECT_EQ(dm.dmPrivate.Poster, c.poster);
    EXPECT_EQ(dm.dmPrivate.PagesPerSheet, c.wantPages);
    EXPECT_EQ(dm.dmPrivate.Booklet, c.wantBooklet);
  }
  // Nor beside manual duplex, whether the duplex comes with the poster or from another record.
  for (bool together : {true, false}) {
    SCOPED_TRACE(together ? "one record" : "two records");
    DRIVER_DEVMODE poster = Default();
    poster.dmPrivate.Poster = 2;
    DRIVER_DEVMODE duplex = together ? poster : Default();
    duplex.dmPublic.dmDuplex = DMDUP_MANUAL;
    if (!together) duplex.dmPrivate.Signature = 0;  // an application's record: its public part only
    DRIVER_DEVMODE dm = Default();
    ASSERT_TRUE(MergeDevmode(&dm, &poster.dmPublic));
    ASSERT_TRUE(MergeDevmode(&dm, &duplex.dmPublic));
    EXPECT_EQ(dm.dmPrivate.Poster, 1u);
    EXPECT_EQ(dm.dmPublic.dmDuplex, 0);
  }
}

// The scale belongs to a single page: N-up and booklet pages take the size of their slot and
// a poster that of its tiles, as the Layout page resets the scale beside them. The layout and
// the scale may come from different records: a printer default and an application's record.
TEST_F(DevmodeTest, MergeKeepsTheScaleForSinglePagesOnly) {
  struct Layout {
    const char* name;
    DWORD pages, booklet, poster;
  } layouts[] = {{"1 page", 1, 0, 0}, {"2-up", 2, 0, 0}, {"4-up", 4, 0, 0}, {"9-up", 9, 0, 0},
                 {"booklet", 1, 1, 0}, {"poster", 1, 0, 1}};
  for (const auto& l : layouts)
    for (short scale : {25, 99, 100, 101, 150, 400})
      for (bool together : {true, false}) {
        SCOPED_TRACE(testing::Message() << l.name << " at " << scale << (together ? ", one record" : ", two records"));
        DRIVER_DEVMODE layout = Default();
        layout.dmPrivate.PagesPerSheet = l.pages;
        layout.dmPrivate.Booklet = l.booklet;
        layout.dmPrivate.Poster = l.poster;
        DRIVER_DEVMODE scaled = together ? layout : Default();
        scaled.dmPublic.dmScale = scale;
        if (!together) scaled.dmPrivate.Signature = 0;  // its public part only
        DRIVER_DEVMODE dm = Default();
        ASSERT_TRUE(MergeDevmode(&dm, &layout.dmPublic));
        ASSERT_TRUE(MergeDevmode(&dm, &scaled.dmPublic));
        EXPECT_EQ(dm.dmPrivate.PagesPerSheet, l.pages);
        EXPECT_EQ(dm.dmPrivate.Booklet, l.booklet);
        EXPECT_EQ(dm.dmPublic.dmScale, l.pages == 1 && !l.booklet && !l.poster ? scale : 100);
      }
}

TEST_F(DevmodeTest, RecordsThatAreNoDeviceModeLeaveTheTargetUntouched) {
  DRIVER_DEVMODE dm = Default();
  DRIVER_DEVMODE before = dm;
  EXPECT_TRUE(MergeDevmode(&dm, nullptr));
  for (WORD size : {0, 100, 187}) {
    DRIVER_DEVMODE in = Default();
    in.dmPublic.dmSize = size;
    in.dmPublic.dmCopies = 5;
    EXPECT_FALSE(MergeDevmode(&dm, &in.dmPublic)) << size;
    EXPECT_EQ(std::memcmp(&dm, &before, sizeof dm), 0) << size;
  }
  // Unknown size with version 0.
  DRIVER_DEVMODE in = Default();
  in.dmPublic.dmSize = 200;
  in.dmPublic.dmSpecVersion = 0;
  EXPECT_FALSE(MergeDevmode(&dm, &in.dmPublic));
  EXPECT_EQ(GetDevmodeVersion(nullptr), 0);
}

// Every public size against every private size, into sentinel-filled buffers: nothing is
// written past the target's own sizes and nothing read past the source's.
TEST_F(DevmodeTest, ConversionMatrixStaysInsideBothRecords) {
  const WORD publics[] = {188, 212, 220};
  const WORD privates[] = {0, 32, 892};
  for (WORD srcPub : publics)
    for (WORD srcPriv : privates)
      for (WORD dstPub : publics)
        for (WORD dstPriv : privates) {
          SCOPED_TRACE(testing::Message() << srcPub << "+" << srcPriv << " -> " << dstPub << "+" << dstPriv);
          DRIVER_DEVMODE full = Default();
          full.dmPublic.dmCopies = 42;
          full.dmPrivate.Economy = 1;
          std::vector<BYTE> src(srcPub + srcPriv);
          std::memcpy(src.data(), &full.dmPublic, srcPub);
          std::memcpy(src.data() + srcPub, &full.dmPrivate, srcPriv);
          auto* s = reinterpret_cast<DEVMODEW*>(src.data());
          s->dmSize = srcPub;
          s->dmDriverExtra = srcPriv;

          std::vector<BYTE> dst(dstPub + dstPriv + 64, 0xAB);
          auto* d = reinterpret_cast<DEVMODEW*>(dst.data());
          d->dmSpecVersion = 0x401;
          d->dmDriverVersion = 0x123;
          d->dmSize = dstPub;
          d->dmDriverExtra = dstPriv;
          int copied = ConvertDevmode(s, d);
          int pub = std::min(srcPub, dstPub), priv = std::min(srcPriv, dstPriv);
          EXPECT_EQ(copied, pub + priv);
          EXPECT_EQ(d->dmSize, dstPub);
          EXPECT_EQ(d->dmDriverExtra, dstPriv);
          EXPECT_EQ(d->dmDriverVersion, 0x123);
          EXPECT_EQ(d->dmCopies, 42);
          for (size_t i = dstPub + dstPriv; i < dst.size(); ++i) ASSERT_EQ(dst[i], 0xAB) << "overrun at " << i;
          if (priv >= 4) {
            EXPECT_EQ(reinterpret_cast<DEVMODE_PRIV*>(dst.data() + dstPub)->Signature, DRIVER_SIGNATURE);
          }
          if (pub < dstPub) {
            EXPECT_EQ(dst[pub], 0xAB);  // public bytes the source lacks keep their value
          }
        }
}

TEST_F(DevmodeTest, ConvertDevModeCommonSizeProtocol) {
  DRIVER_DEVMODE dm = Default();
  std::vector<BYTE> out(300, 0xEE);
  auto* o = reinterpret_cast<DEVMODEW*>(out.data());
  LONG needed = 219;
  SetLastError(0);
  EXPECT_EQ(ConvertDevModeCommon(u"p", &dm.dmPublic, o, &needed, CDM_CONVERT351, &DevmodeSizes), FALSE);
  EXPECT_EQ(needed, 220);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(out[0], 0xEE);

  needed = 220;
  EXPECT_EQ(ConvertDevModeCommon(u"p", &dm.dmPublic, o, &needed, CDM_CONVERT351, &DevmodeSizes), TRUE);
  EXPECT_EQ(o->dmSize, 188);
  EXPECT_EQ(o->dmDriverExtra, 32);
  EXPECT_EQ(o->dmSpecVersion, 0x320);
  EXPECT_EQ(o->dmDriverVersion, 0x350);
  EXPECT_EQ(out[220], 0xEE);

  needed = 10;
  EXPECT_EQ(ConvertDevModeCommon(u"p", &dm.dmPublic, nullptr, &needed, CDM_DRIVER_DEFAULT, &DevmodeSizes), FALSE);
  EXPECT_EQ(needed, 1112);
  std::vector<BYTE> big(1112);
  needed = 1112;
  EXPECT_EQ(ConvertDevModeCommon(u"p", &dm.dmPublic, reinterpret_cast<DEVMODEW*>(big.data()), &needed,
                                 CDM_DRIVER_DEFAULT, &DevmodeSizes),
            CONVERT_NOT_HANDLED);

  // CDM_CONVERT checks the caller's buffer against the target's own sizes.
  DRIVER_DEVMODE target = Default();
  needed = 1111;
  EXPECT_EQ(ConvertDevModeCommon(u"p", &dm.dmPublic, &target.dmPublic, &needed, CDM_CONVERT, &DevmodeSizes), FALSE);
  needed = 1112;
  EXPECT_EQ(ConvertDevModeCommon(u"p", &dm.dmPublic, &target.dmPublic, &needed, CDM_CONVERT, &DevmodeSizes), TRUE);
  EXPECT_EQ(ConvertDevModeCommon(u"p", &dm.dmPublic, &target.dmPublic, nullptr, CDM_CONVERT, &DevmodeSizes), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(ConvertDevModeCommon(u"p", &dm.dmPublic, &target.dmPublic, &needed, 0x40, &DevmodeSizes),
            CONVERT_NOT_HANDLED);
}

TEST_F(DevmodeTest, CopyOutKeepsTheCallersVersion) {
  DRIVER_DEVMODE dm = Default();
  dm.dmPublic.dmCopies = 9;
  // The caller's own record is a 212-byte one with no private part.
  std::vector<BYTE> in(212, 0), out(212 + 16, 0x5A);
  auto* pin = reinterpret_cast<DEVMODEW*>(in.data());
  pin->dmSpecVersion = 0x400;
  pin->dmSize = 212;
  pin->dmDriverExtra = 0;
  ASSERT_TRUE(CopyDevmodeOut(&dm.dmPublic, pin, reinterpret_cast<DEVMODEW*>(out.data())));
  auto* pout = reinterpret_cast<DEVMODEW*>(out.data());
  EXPECT_EQ(pout->dmSize, 212);
  EXPECT_EQ(pout->dmDriverExtra, 0);
  EXPECT_EQ(pout->dmCopies, 9);
  EXPECT_EQ(out[212], 0x5A);
}

}  // namespace
