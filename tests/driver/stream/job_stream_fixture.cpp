/*
 * Builds the test rasters and byte searches, and drives a PDEV's stream writer into a real spooler
 * job. SetUp opens the first job. NewPdev builds PDEVs kept in pdevs_, so TearDown frees them and
 * any job buffer still set. PrintPage sends one page as header, bands and page end, and EndJob
 * closes the job and reads back what the port got. StartJob and EndJob alternate: the port file
 * count taken in StartJob is how EndJob tells whether the job wrote anything.
 */
#include "job_stream_fixture.h"

#include <winplat/spooler/spooler_testing.h>


#include <algorithm>
#include <fstream>
#include <iterator>

namespace jstest {

Raster MakeRaster(DWORD width, DWORD height, DWORD rowBytes, unsigned seed) {
  Raster r{width, height, rowBytes, Bytes((size_t)rowBytes * height, 0)};
  // Seeds a linear congruential generator; only its high bits, taken in next() >> 16, pick the
  // noise dots, about one pixel in 97.
  unsigned state = seed * 2654435761u + 1;
  auto next = [&state] { return state = state * 1103515245u + 12345u; };
  // Pixel x is bit 7 - x % 8 of byte x / 8, most significant bit first.
  auto set = [&r](DWORD x, DWORD y) { r.bits[(size_t)y * r.rowBytes + x / 8] |= (BYTE)(0x80 >> (x % 8)); };
  for (DWORD y = 0; y < height; ++y) {
    for (DWORD x = 0; x < width; ++x) {
      const bool block = ((x / 37 + y / 23 + seed) % 5 == 0);
      const bool line = (y % 41 == seed % 41) || (x % 53 == seed % 53);
      const bool dot = (next() >> 16) % 97 == 0;
      if (block || line || dot) set(x, y);
    }
  }
  return r;
}

size_t Find(const Bytes& stream, const Bytes& sequence, size_t from) {
  // A start past the end is clamped to the end, so the search then finds nothing and npos comes
  // back.
  auto it = std::search(stream.begin() + (std::ptrdiff_t)std::min(from, stream.size()), stream.end(),
                        sequence.begin(), sequence.end());
  return it == stream.end() ? std::string::npos : (size_t)(it - stream.begin());
}

void JobStreamTest::SetUp() {
  drvtest::DriverTest::SetUp();
  if (HasFatalFailure()) return;
  StartJob();
}

void JobStreamTest::TearDown() {
  winplat::spooler::ClearWriteFaults();
  for (PDEV* pdev : pdevs_) {
    if (pdev->JobBuffer) GlobalFree(pdev->JobBuffer);
    LocalFree(pdev);
  }
  drvtest::DriverTest::TearDown();
}

PDEV* JobStreamTest::NewPdev(const DRIVER_DEVMODE& dm, DWORD jobBufferBytes) {
  // LPTR zero-fills the PDEV. It is recorded in pdevs_ before InitPDEV runs, so TearDown frees it
  // even when setup fails.
  auto* pdev = static_cast<PDEV*>(LocalAlloc(LPTR, sizeof(PDEV)));
  pdevs_.push_back(pdev);
  pdev->Printer = printer_;
  EXPECT_TRUE(InitPDEV(pdev, &dm.dmPublic, u"RV4400"));
  EXPECT_TRUE(ComputeBandSize(pdev, 8u << 20));
  pdev->JobBuffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, jobBufferBytes);
  return pdev;
}

void JobStreamTest::ShrinkPage(PDEV* pdev, DWORD width, DWORD height) {
  PAGE_GEOMETRY& g = pdev->PageGeometry;
  // With vertical bands the sizes are swapped, so the output page still comes out width by height.
  if (pdev->PageMode & PAGEMODE_VERT_BANDS) std::swap(width, height);
  g.xPhys = g.outXPhys = width;
  g.yPhys = g.outYPhys = height;
}

int JobStreamTest::SendBand(PDEV* pdev, const Raster& raster, DWORD firstRow, DWORD rows, DWORD slack) {
  Bytes band(raster.Row(firstRow), raster.Row(firstRow) + (size_t)rows * raster.rowBytes);
  // Slack bytes of 0xAA follow the rows and count in the descriptor's size, so only rows *
  // rowBytes of it is page data.
  band.resize(band.size() + slack, 0xAA);
  BAND_DESC desc = {raster.width, rows, raster.rowBytes, band.data(), (DWORD)band.size()};
  return WriteBandData(pdev, &desc);
}

bool JobStreamTest::PrintPage(PDEV* pdev, const Raster& raster, DWORD bandRows, DWORD slack) {
  // Incremented before the header is written, so the first page of a PDEV is number 1.
  pdev->PageNumber++;
  if (!WritePageHeader(pdev)) return false;
  for (DWORD y = 0; y < raster.height; y += bandRows) {
    if (SendBand(pdev, raster, y, std::min(bandRows, raster.height - y), slack) != TRUE) return false;
  }
  return WritePageEnd(pdev);
}

void JobStreamTest::StartJob() {
  // An open job is ended first, so one job's output never mixes with the next.
  if (jobOpen_) EndJob();
  DOC_INFO_1W doc = {const_cast<LPWSTR>(u"job"), nullptr, const_cast<LPWSTR>(u"RAW")};
  ASSERT_NE(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  portFilesBefore_ = winplat::spooler::PortOutput(u"LPT1:").size();
  jobOpen_ = true;
}

Bytes JobStreamTest::EndJob() {
  EXPECT_TRUE(EndDocPrinter(printer_));
  jobOpen_ = false;
  auto files = winplat::spooler::PortOutput(u"LPT1:");
  // No new port file means the job sent nothing, and the tests read that as an empty stream.
  if (files.size() == portFilesBefore_) return {};
  std::ifstream in(files.back(), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace jstest
