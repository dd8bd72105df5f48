// The stream's frame: PJL wrapper, job and page records, blank pages, the manual-duplex break,
// the trailer and the loader file ahead of it all.
#include <winplat/machine/paths.h>

#include <fstream>
#include <string>

#include "job_stream_fixture.h"

namespace jstest {
namespace {

// Each int is narrowed to the byte type of Bytes, so expected records can be written as plain hex
// lists.
Bytes B(std::initializer_list<int> bytes) { return Bytes(bytes.begin(), bytes.end()); }
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Expected byte sequences, matched verbatim against the port output by Find, Count and std::equal.
const Bytes kPjlEnter = Cat({B({0x00, 0x00, 0x1B}), Text("%-12345X@PJL\r\n@PJL ENTER LANGUAGE=QM\r\n")});
const Bytes kJobOptionsPlain = B({0x00, 0x00, 0x0B, 0x06, 0x11, 0x00, 0x10, 0xCE});
const Bytes kCustomSizeStandard = B({0x00, 0x00, 0x0B, 0x0C, 0x13, 0, 0, 0, 0, 0, 0, 0, 0, 0xD6});
const Bytes kPageBegin = B({0x00, 0x00, 0x0B, 0x04, 0x32, 0xBF});
const Bytes kBlankPageSum = B({0x00, 0x00, 0x0B, 0x06, 0x1A, 0x9E, 0x02, 0x35});
const Bytes kPageEnd = B({0x00, 0x00, 0x0B, 0x04, 0x18, 0xD9});
const Bytes kTrailer = Cat({B({0x00, 0x00, 0x0B, 0x05, 0x31, 0x80, 0x3F, 0x00, 0x00, 0x0B, 0x04, 0x17, 0xDA, 0x00, 0x00,
                               0x1B}),
                            Text("%-12345X@PJL\r\n@PJL EOJ\r\n"), B({0x1B}), Text("%-12345X")});
const Bytes kDuplexPause = B({0x0B, 0x05, 0x31, 0x80, 0x3F, 0x0B, 0x04, 0x30, 0xC1});

size_t Count(const Bytes& stream, const Bytes& sequence) {
  size_t n = 0;
  // Restarts one byte past each hit, so overlapping matches count too; the loop stops when Find
  // returns npos.
  for (size_t at = Find(stream, sequence); at != std::string::npos; at = Find(stream, sequence, at + 1)) ++n;
  return n;
}

class JobRecordsTest : public JobStreamTest {
 protected:
  // A small page of the PDEV's settings, written directly.
  void SmallPage(PDEV* pdev, unsigned seed = 1) {
    // 96 by 40 output pixels keep each page quick to code. With vertical bands ShrinkPage swaps
    // the two, so the real size is read back from GetOutputPageSize.
    ShrinkPage(pdev, 96, 40);
    DWORD w = 0, h = 0;
    GetOutputPageSize(pdev, &w, &h);
    // Rows are padded to a multiple of four bytes: a width of 96 gives (96 + 31) / 32 * 4 = 12. A
    // band height of h sends the page as one band, with 8000 slack bytes behind it.
    ASSERT_TRUE(PrintPage(pdev, MakeRaster(w, h, (w + 31) / 32 * 4, seed), h, 8000));
  }
  std::filesystem::path LoaderPath() {
    // The Windows path is resolved to its host file so std::ofstream can write it; the CreateFileW
    // call further down opens the same file by its Windows name.
    return winplat::ResolveWinPath(u"C:\\WINDOWS\\system32")->host / "LDRV4400.bin";
  }
  Bytes PutLoader(size_t size) {
    Bytes loader(size);
    // Byte i is i * 7 + 3 truncated to a byte, so a wrong start or a short copy shows in the
    // comparison.
    for (size_t i = 0; i < size; ++i) loader[i] = (BYTE)(i * 7 + 3);
    std::ofstream(LoaderPath(), std::ios::binary).write(reinterpret_cast<const char*>(loader.data()), (std::streamsize)size);
    return loader;
  }
};

TEST_F(JobRecordsTest, AJobOfStandardPagesCarriesTheFixedRecords) {
  PDEV* pdev = NewPdev(Devmode(300));
  SmallPage(pdev, 1);
  SmallPage(pdev, 2);
  // The trailer leaves JobBuffer null, which is why TearDown frees only buffers that are still
  // set.
  ASSERT_TRUE(WriteJobTrailer(pdev));
  EXPECT_EQ(pdev->JobBuffer, nullptr);
  const Bytes stream = EndJob();
  const rvjob::Job job = Checked(stream);

  // Job header: once, at the start, options of a plain job.
  EXPECT_EQ(Find(stream, Cat({kPjlEnter, kJobOptionsPlain})), 0u);
  // One PJL entry in the whole stream despite two pages; the match at position 0 above means
  // nothing precedes it.
  EXPECT_EQ(Count(stream, kPjlEnter), 1u);
  EXPECT_EQ(job.economy, 0);
  ASSERT_EQ(job.pages.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const rvjob::Page& page = job.pages[i];
    EXPECT_EQ(page.number, i + 1);
    EXPECT_EQ(page.xDpi10, 30);
    EXPECT_EQ(page.copies, 1);
    // Standard paper: the custom size record is still there, all zero; then page begin.
    EXPECT_EQ(Find(stream, Cat({kCustomSizeStandard, kPageBegin}), page.offset), page.offset + 20);
    EXPECT_TRUE(page.raster.prefixed);
  }
  // One custom size record per page and no more; each was found above exactly 20 bytes after its
  // page's offset.
  EXPECT_EQ(Count(stream, kCustomSizeStandard), 2u);
  ASSERT_GE(stream.size(), kTrailer.size());
  // The stream must end with the whole trailer; the ASSERT_GE above keeps the iterator arithmetic
  // in range.
  EXPECT_TRUE(std::equal(kTrailer.begin(), kTrailer.end(), stream.end() - (std::ptrdiff_t)kTrailer.size()));
}

TEST_F(JobRecordsTest, PageOffsetsAreTheMarginOfTheResolutionAndPaper) {
  struct Case {
    DWORD dpi;
    WORD paper;
    int offset;
  } cases[] = {{300, DMPAPER_A4, 60}, {300, 91, 118}, {600, DMPAPER_A4, 118},
               {600, 91, 236},        {1200, DMPAPER_A4, 236}, {1200, 91, 472}};
  // Offsets double with each resolution step, and paper 91 at one resolution equals A4 at the
  // next: 118 for 300 dpi on 91 and 600 dpi on A4.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + " dpi, paper " + std::to_string(c.paper));
    // Each case gets a job of its own, so EndJob returns only that case's stream; the first call
    // also ends the job SetUp opened.
    StartJob();
    PDEV* pdev = NewPdev(Devmode(c.dpi, DMORIENT_PORTRAIT, c.paper));
    ASSERT_EQ(pdev->PageGeometry.PaperId, c.paper);
    SmallPage(pdev);
    ASSERT_TRUE(WriteJobTrailer(pdev));
    const rvjob::Job job = Checked(EndJob());
    ASSERT_EQ(job.pages.size(), 1u);
    EXPECT_EQ(job.pages[0].xOffset, c.offset);
    EXPECT_EQ(job.pages[0].yOffset, c.offset);
  }
}

TEST_F(JobRecordsTest, JobOptionsNameTheJobsLayoutAndBackground) {
  struct Case {
    const char* what;
    void (*set)(PDEV*);
    int options;
  } cases[] = {
      {"plain", [](PDEV*) {}, 0x10},
      {"manual duplex", [](PDEV* p) { p->Duplex = 5; }, 0x30},
      {"poster", [](PDEV* p) { p->PosterTiles = 2; }, 0x14},
      {"text watermark", [](PDEV* p) { p->JobFlags |= JOB_TEXT_WATERMARK; }, 0x90},
      {"overlay", [](PDEV* p) { p->OverlayPath[0] = u'C'; }, 0x11},
      {"2-up", [](PDEV* p) { p->PagesPerSheet = 2; }, 0x12},
      {"all", [](PDEV* p) {
         // Every option above ORed together: 0x30 | 0x14 | 0x90 | 0x11 | 0x12 = 0xB7, so nine
         // pages per sheet sets the same bit as two.
         p->Duplex = 5;
         p->PosterTiles = 2;
         p->JobFlags |= JOB_TEXT_WATERMARK;
         p->OverlayPath[0] = u'C';
         p->PagesPerSheet = 9;
       }, 0xB7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartJob();
    PDEV* pdev = NewPdev(Devmode(600));
    c.set(pdev);
    // Fixed in every case so the two records after the options have known bytes.
    pdev->Economy = 1;
    pdev->Density = 3;
    // Only the header is written, with no page or trailer, so the stream holds just the PJL entry
    // and the records checked below.
    ASSERT_TRUE(WritePageHeader(pdev));
    const Bytes stream = EndJob();
    // 22 is the length of the expected bytes: an 8-byte options record and two 7-byte records.
    ASSERT_GE(stream.size(), kPjlEnter.size() + 22);
    // The byte after the options follows from them: for plain 0x10 it is (0x100 - 0x22 - 0x10) &
    // 0xFF = 0xCE, the last byte of kJobOptionsPlain.
    const Bytes options = B({0x00, 0x00, 0x0B, 0x06, 0x11, 0x00, c.options, (0x100 - 0x22 - c.options) & 0xFF,
                             0x00, 0x00, 0x0B, 0x05, 0x19, 0x01, 0xD6, 0x00, 0x00, 0x0B, 0x05, 0x15, 0x03, 0xD8});
    EXPECT_TRUE(std::equal(options.begin(), options.end(), stream.begin() + (std::ptrdiff_t)kPjlEnter.size()));
  }
}

TEST_F(JobRecordsTest, CustomPaperSendsItsSizes) {
  struct Case {
    DWORD dpi;
    short orientation;
  } cases[] = {{600, DMORIENT_PORTRAIT}, {600, DMORIENT_LANDSCAPE}, {1200, DMORIENT_PORTRAIT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + " dpi, orientation " + std::to_string(c.orientation));
    StartJob();
    PDEV* pdev = NewPdev(Devmode(c.dpi, c.orientation));
    pdev->PageGeometry.PaperCode = PAPER_CODE_CUSTOM;
    SmallPage(pdev);
    // Copied before the trailer; the expected sizes below are computed from this copy.
    const PAGE_GEOMETRY g = pdev->PageGeometry;
    ASSERT_TRUE(WriteJobTrailer(pdev));
    const rvjob::Job job = Checked(EndJob());
    ASSERT_EQ(job.pages.size(), 1u);
    const rvjob::Page& page = job.pages[0];
    EXPECT_EQ(page.paper, 255);
    LONG w = 0, h = 0;
    CustomPaperSizeInPixels(pdev->ResolutionId, &g, &w, &h);
    EXPECT_EQ(page.paperWidth, w);
    EXPECT_EQ(page.paperHeight, h);
    const bool landscape = c.orientation == DMORIENT_LANDSCAPE;
    // In landscape the printable width and height are the output page's height and width swapped.
    EXPECT_EQ(page.printableWidth, landscape ? g.outYPhys : g.outXPhys);
    // At 1200 dpi the printable height is 4 lines more than the output page, as many as the
    // padding rows expected there in the pipeline fixture.
    EXPECT_EQ(page.printableHeight, (landscape ? g.outXPhys : g.outYPhys) + (c.dpi == 1200 ? 4 : 0));
  }
}

TEST_F(JobRecordsTest, ABlankPageIsAllWhiteAndSumsTheRasterEndAlone) {
  for (DWORD dpi : {600u, 1200u}) {
    SCOPED_TRACE(std::to_string(dpi) + " dpi");
    StartJob();
    PDEV* pdev = NewPdev(Devmode(dpi));
    // The shrunk 1200 dpi page stays tall enough for the ASSERT_LT below to hold.
    if (dpi == 1200) ShrinkPage(pdev, 3000, 4000);
    DWORD w = 0, h = 0;
    GetOutputPageSize(pdev, &w, &h);
    // Expected stripe height: 524288 bytes over the padded row size; a width of 3000 gives
    // 376-byte rows and 1394 lines.
    const DWORD stripeLines = 524288 / ((w + 31) / 32 * 4);
    // The page must need more than one stripe, so the stripe count check below covers several.
    ASSERT_LT(stripeLines, h);
    ASSERT_TRUE(WriteBlankPage(pdev));
    EXPECT_EQ(pdev->PageNumber, 1u);
    ASSERT_TRUE(WriteJobTrailer(pdev));
    const Bytes stream = EndJob();
    const rvjob::Job job = Checked(stream);
    ASSERT_EQ(job.pages.size(), 1u);
    const rvjob::Page& page = job.pages[0];
    EXPECT_TRUE(page.blank);
    EXPECT_FALSE(page.raster.prefixed);
    EXPECT_EQ(page.raster.height, h);  // no padding lines, also at 1200 dpi
    EXPECT_EQ(page.raster.linesPerStripe, stripeLines);
    EXPECT_EQ(page.stripes.size(), (h + stripeLines - 1) / stripeLines);
    // kBlankPageSum is 8 bytes and kPageEnd 6, so the pair must end exactly at the page's end.
    EXPECT_EQ(Find(stream, Cat({kBlankPageSum, kPageEnd})), page.end - 14);
    const rvjob::PageBitmap bitmap = Decoded(stream, page);
    EXPECT_TRUE(std::all_of(bitmap.bits.begin(), bitmap.bits.end(), [](uint8_t b) { return b == 0; }));
  }
}

TEST_F(JobRecordsTest, AManualDuplexBreakSitsBetweenTheHalves) {
  PDEV* pdev = NewPdev(Devmode(600));
  pdev->Duplex = 5;
  SmallPage(pdev, 1);
  // The break comes after the first page, so the checker reports one page before the pause.
  ASSERT_TRUE(WriteDuplexPause(pdev));
  SmallPage(pdev, 2);
  ASSERT_TRUE(WriteJobTrailer(pdev));
  const Bytes stream = EndJob();
  const rvjob::Job job = Checked(stream);
  EXPECT_TRUE(job.duplexPause);
  EXPECT_EQ(job.pagesBeforePause, 1u);
  ASSERT_EQ(job.pages.size(), 2u);
  // The pause bytes must start right where the first page ends, with nothing between.
  EXPECT_EQ(Find(stream, kDuplexPause), job.pages[0].end);
  EXPECT_EQ(pdev->JobFlags & JOB_ABORTED, 0u);
}

TEST_F(JobRecordsTest, NothingIsWrittenForADocumentWithoutPages) {
  // A loader file is present, yet nothing at all reaches the port when the job has no page.
  PutLoader(100);
  PDEV* pdev = NewPdev(Devmode(600));
  EXPECT_TRUE(WritePageEnd(pdev));
  EXPECT_TRUE(WriteJobTrailer(pdev));
  EXPECT_EQ(pdev->JobBuffer, nullptr);
  EXPECT_TRUE(EndJob().empty());
}

TEST_F(JobRecordsTest, WithoutAJobBufferNoPageStartsButTheTrailerStillCloses) {
  PutLoader(100);
  PDEV* pdev = NewPdev(Devmode(600));
  // Kept to hand back to the PDEV for the second half of the test.
  HGLOBAL buffer = pdev->JobBuffer;
  pdev->JobBuffer = nullptr;
  EXPECT_FALSE(WritePageHeader(pdev));
  BYTE row[16] = {};
  BAND_DESC desc = {128, 1, 16, row, sizeof row};
  EXPECT_EQ(WriteBandData(pdev, &desc), JOB_STREAM_LOCK_FAILED);
  EXPECT_TRUE(WriteJobTrailer(pdev));
  EXPECT_TRUE(EndJob().empty());  // not even the loader file

  // A job whose buffer went after its first page still gets its trailer.
  StartJob();
  // EndJob above closed the first job, so StartJob opens a fresh one, and the PDEV gets its buffer
  // back to print one page.
  pdev->JobBuffer = buffer;
  SmallPage(pdev);
  // Freed and cleared here so TearDown does not free the buffer a second time.
  GlobalFree(pdev->JobBuffer);
  pdev->JobBuffer = nullptr;
  EXPECT_FALSE(WritePageHeader(pdev));
  EXPECT_TRUE(WriteJobTrailer(pdev));
  // The stream still checks out, with the one page and a closing trailer.
  EXPECT_EQ(Checked(EndJob()).pages.size(), 1u);
}

TEST_F(JobRecordsTest, TheLoaderFileGoesAheadOfTheFirstPageWhenItQualifies) {
  struct Case {
    long size;  // -1: no file
    bool inUse;
    bool sent;
  } cases[] = {{-1, false, false},   {0, false, false},     {1, false, true}, {49167, false, true},
               {49168, false, false}, {60000, false, false}, {100, true, false}};
  // The cases put the size limit between 49167 bytes, sent, and 49168, not sent; a missing file,
  // an empty one and one held open without sharing are not sent.
  for (const Case& c : cases) {
    SCOPED_TRACE("loader of " + std::to_string(c.size) + " bytes" + (c.inUse ? ", in use" : ""));
    // Clears the previous case's file so the -1 case really has none.
    std::filesystem::remove(LoaderPath());
    Bytes loader = c.size >= 0 ? PutLoader((size_t)c.size) : Bytes();
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (c.inUse) {
      // Share mode 0 holds the file exclusively until it is closed after the trailer.
      holder = CreateFileW(u"C:\\WINDOWS\\system32\\LDRV4400.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    }
    StartJob();
    PDEV* pdev = NewPdev(Devmode(600));
    SmallPage(pdev, 1);
    SmallPage(pdev, 2);
    ASSERT_TRUE(WriteJobTrailer(pdev));
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    const Bytes stream = EndJob();
    const rvjob::Job job = Checked(stream);
    EXPECT_EQ(job.pages.size(), 2u);
    // An ASSERT, so the comparison below never reads past the loader's bytes.
    ASSERT_EQ(job.loaderBytes, c.sent ? loader.size() : 0u);
    // The loader's bytes come first in the stream; with loaderBytes 0 this compares nothing.
    EXPECT_TRUE(std::equal(stream.begin(), stream.begin() + (std::ptrdiff_t)job.loaderBytes, loader.begin()));
  }
}
}  // namespace
}  // namespace jstest
