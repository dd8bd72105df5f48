// Rasters through the writer: what the printer decodes is what the band held (thinned when
// the job saves toner), however the rows are cut into bands and stripes.
#include <winplat/process/memory_testing.h>

#include <string>

#include "job_stream_fixture.h"

namespace jstest {
namespace {

// The raster as the printer should see it: rows packed to the stride, thinned with Economy.
Raster Expected(const Raster& raster, DWORD resolutionId, bool economy) {
  const DWORD r = (raster.width + 31) / 32 * 4;
  Raster out{raster.width, raster.height, r, Bytes((size_t)r * raster.height)};
  for (DWORD y = 0; y < raster.height; ++y) std::copy(raster.Row(y), raster.Row(y) + r, out.bits.begin() + (ptrdiff_t)y * r);
  if (economy) {
    PDEV pdev = {};
    pdev.ResolutionId = resolutionId;
    RefreshStreamSettings(&pdev);
    TonerSaveFilter(out.bits.data(), (DWORD)out.bits.size(), r);
  }
  return out;
}

void ExpectRows(const rvjob::PageBitmap& bitmap, const Raster& expected, DWORD firstRow = 0) {
  ASSERT_GE(bitmap.rowBytes, expected.rowBytes);
  for (DWORD y = 0; y < expected.height; ++y) {
    ASSERT_TRUE(std::equal(expected.Row(y), expected.Row(y) + expected.rowBytes, bitmap.Row(firstRow + y)))
        << "row " << y;
  }
}

class JobRasterTest : public JobStreamTest {};

TEST_F(JobRasterTest, DecodedPagesEqualTheirBands) {
  struct Case {
    const char* what;
    DWORD dpi;
    DWORD width, height;
    DWORD rowBytes;  // of the band buffer; more than the stride needs is packed away
    DWORD bandRows, linesPerStripe;
    bool economy;
  } cases[] = {
      {"one band, one stripe", 600, 256, 120, 32, 120, 120, false},
      {"bands of whole stripes", 300, 200, 150, 28, 48, 16, false},
      {"short last stripe", 600, 200, 150, 28, 150, 64, false},
      {"wide band rows packed", 600, 100, 90, 24, 30, 10, false},
      {"economy", 600, 300, 100, 40, 50, 25, true},
      {"economy at 1200 dpi", 1200, 300, 100, 40, 50, 25, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartJob();
    PDEV* pdev = NewPdev(Devmode(c.dpi));
    pdev->Economy = c.economy;
    ShrinkPage(pdev, c.width, c.height);
    pdev->LinesPerStripe = c.linesPerStripe;
    Raster raster = MakeRaster(c.width, c.height, c.rowBytes, 3);
    // Whatever lies past the stride in a band row must not reach the printer.
    const DWORD r = (c.width + 31) / 32 * 4;
    for (DWORD y = 0; y < c.height; ++y)
      for (DWORD x = r; x < c.rowBytes; ++x) raster.bits[(size_t)y * c.rowBytes + x] = 0xFF;
    ASSERT_TRUE(PrintPage(pdev, raster, c.bandRows, c.dpi == 1200 ? 8000 : 0));
    ASSERT_TRUE(WriteJobTrailer(pdev));
    const Bytes stream = EndJob();
    const rvjob::Job job = Checked(stream);
    EXPECT_EQ(job.economy, c.economy ? 1 : 0);
    ASSERT_EQ(job.pages.size(), 1u);
    const rvjob::Page& page = job.pages[0];
    EXPECT_EQ(page.raster.stride, r * 8);
    EXPECT_EQ(page.raster.linesPerStripe, std::min(c.linesPerStripe, c.height));
    const rvjob::PageBitmap bitmap = Decoded(stream, page);
    ExpectRows(bitmap, Expected(raster, pdev->ResolutionId, c.economy));
  }
}

TEST_F(JobRasterTest, At1200DpiThePageEndsWithFourWhiteLines) {
  PDEV* pdev = NewPdev(Devmode(1200));
  ShrinkPage(pdev, 160, 70);
  pdev->LinesPerStripe = 32;
  const Raster raster = MakeRaster(160, 70, 20, 5);
  ASSERT_TRUE(PrintPage(pdev, raster, 32, 8000));
  EXPECT_EQ(pdev->PageLines, 74u);
  ASSERT_TRUE(WriteJobTrailer(pdev));
  const Bytes stream = EndJob();
  const rvjob::Job job = Checked(stream);
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_EQ(job.pages[0].raster.height, 74);
  const rvjob::PageBitmap bitmap = Decoded(stream, job.pages[0]);
  ExpectRows(bitmap, Expected(raster, RESOLUTION_1200, false));
  for (DWORD y = 70; y < 74; ++y)
    EXPECT_TRUE(std::all_of(bitmap.Row(y), bitmap.Row(y) + bitmap.rowBytes, [](uint8_t b) { return b == 0; }));
}

TEST_F(JobRasterTest, At1200DpiABufferWithoutRoomGetsNoPaddingRows) {
  PDEV* pdev = NewPdev(Devmode(1200));
  ShrinkPage(pdev, 160, 40);
  ASSERT_TRUE(WritePageHeader(pdev));
  // The band's buffer ends with its rows: nothing may be written behind them.
  const Raster raster = MakeRaster(160, 40, 20, 5);
  EXPECT_EQ(SendBand(pdev, raster, 0, 40, 3 * 20), TRUE);
  EXPECT_EQ(pdev->PageLines, 40u);
}

// A stripe too large for the job buffer is coded again once the buffer has grown; with toner
// economy its rows are then filtered twice. The stream is the same as with room to spare.
TEST_F(JobRasterTest, AStripeRedoneAfterTheBufferGrewGivesTheSameBytes) {
  for (bool economy : {false, true}) {
    SCOPED_TRACE(economy ? "economy" : "no economy");
    Raster raster{1024, 256, 128, Bytes(128 * 256)};
    unsigned state = 7;
    for (BYTE& b : raster.bits) b = (BYTE)((state = state * 1103515245u + 12345u) >> 16);
    Bytes streams[2];
    for (DWORD capacity : {JOB_BUFFER_BYTES, JOB_BUFFER_GRAIN}) {
      StartJob();
      PDEV* pdev = NewPdev(Devmode(600), capacity);
      pdev->Economy = economy;
      ShrinkPage(pdev, 1024, 256);
      pdev->LinesPerStripe = 128;
      ASSERT_TRUE(PrintPage(pdev, raster, 256));
      const SIZE_T size = GlobalSize(pdev->JobBuffer);
      EXPECT_EQ(size % JOB_BUFFER_GRAIN, 0u);
      if (capacity == JOB_BUFFER_GRAIN) {
        EXPECT_GT(size, JOB_BUFFER_GRAIN);
      }
      ASSERT_TRUE(WriteJobTrailer(pdev));
      streams[capacity == JOB_BUFFER_GRAIN] = EndJob();
    }
    Checked(streams[1]);
    EXPECT_EQ(streams[0], streams[1]);
  }
}

TEST_F(JobRasterTest, ABufferThatCannotGrowDropsTheBandOnly) {
  PDEV* pdev = NewPdev(Devmode(600), JOB_BUFFER_GRAIN);
  ShrinkPage(pdev, 512, 256);
  HGLOBAL buffer = pdev->JobBuffer;
  Raster raster{512, 256, 64, Bytes(64 * 256)};
  unsigned state = 9;
  for (BYTE& b : raster.bits) b = (BYTE)((state = state * 1103515245u + 12345u) >> 16);
  ASSERT_TRUE(WritePageHeader(pdev));
  winplat::memtest::FailNthAllocation(winplat::memtest::Allocator::Global, 1);
  EXPECT_EQ(SendBand(pdev, raster, 0, 256, 0), FALSE);
  winplat::memtest::ClearFailures();
  EXPECT_EQ(pdev->JobBuffer, buffer);
  EXPECT_EQ(GlobalSize(pdev->JobBuffer), JOB_BUFFER_GRAIN);
  EXPECT_EQ(pdev->PageStripeIndex, 0u);
  EXPECT_EQ(GlobalFlags(pdev->JobBuffer) & GMEM_LOCKCOUNT, 0u);
  EXPECT_TRUE(WritePageEnd(pdev));
}

// Rows wider than the coder's line history cannot be coded; the band fails instead of
// growing the buffer without end.
TEST_F(JobRasterTest, RowsTheCoderCannotTakeFailTheBand) {
  PDEV* pdev = NewPdev(Devmode(600));
  ASSERT_TRUE(WritePageHeader(pdev));
  const DWORD width = 31000, r = (width + 31) / 32 * 4;
  Bytes rows((size_t)r * 2, 0x0F);
  BAND_DESC desc = {width, 2, r, rows.data(), (DWORD)rows.size()};
  EXPECT_EQ(WriteBandData(pdev, &desc), FALSE);
  EXPECT_EQ(GlobalSize(pdev->JobBuffer), JOB_BUFFER_BYTES);
  EXPECT_EQ(GlobalFlags(pdev->JobBuffer) & GMEM_LOCKCOUNT, 0u);
}

// A page kept as coded stripes and replayed differs from the direct page only in the prefix
// ahead of its raster header.
TEST_F(JobRasterTest, AReplayedPageMatchesTheDirectPage) {
  const DWORD width = 256, height = 100, r = 32, lines = 40;
  const Raster raster = MakeRaster(width, height, r, 11);
  Bytes direct, replayed;
  {
    PDEV* pdev = NewPdev(Devmode(600));
    ShrinkPage(pdev, width, height);
    pdev->LinesPerStripe = lines;
    ASSERT_TRUE(PrintPage(pdev, raster, height));
    ASSERT_TRUE(WriteJobTrailer(pdev));
    direct = EndJob();
  }
  {
    StartJob();
    PDEV* pdev = NewPdev(Devmode(600));
    ShrinkPage(pdev, width, height);
    // The stripes as the spool file keeps them.
    std::vector<Bytes> stripes;
    RefreshStreamSettings(pdev);
    Bytes rows = raster.bits;
    for (DWORD y = 0, i = 0; y < height; y += lines, ++i) {
      const DWORD n = std::min(lines, height - y);
      Bytes out(65536);
      const int c = CompressStripe(rows.data() + (size_t)y * r, out.data(), n * r, (DWORD)out.size(), r, i,
                                   COMPRESSION_JBIG);
      ASSERT_GT(c, 0);
      out.resize((size_t)c);
      stripes.push_back(out);
    }
    pdev->PageNumber = 1;
    ASSERT_TRUE(WritePageHeader(pdev));
    pdev->SpoolBandWidth = width;
    pdev->SpoolLines = height;
    pdev->PageSum = 0;
    for (DWORD i = 0; i < stripes.size(); ++i) {
      SPOOLED_STRIPE stripe = {width, std::min(lines, height - i * lines), stripes[i].data()};
      ASSERT_TRUE(WriteSpooledBand(pdev, &stripe, (DWORD)stripes[i].size()));
    }
    ASSERT_TRUE(WritePageEnd(pdev));
    ASSERT_TRUE(WriteJobTrailer(pdev));
    replayed = EndJob();
  }
  const rvjob::Job job = Checked(replayed);
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_FALSE(job.pages[0].raster.prefixed);
  ExpectRows(Decoded(replayed, job.pages[0]), raster);
  const size_t at = Checked(direct).pages.at(0).raster.offset;
  Bytes withoutPrefix = direct;
  withoutPrefix.erase(withoutPrefix.begin() + (ptrdiff_t)at - 2, withoutPrefix.begin() + (ptrdiff_t)at);
  EXPECT_EQ(withoutPrefix, replayed);
}

}  // namespace
}  // namespace jstest
