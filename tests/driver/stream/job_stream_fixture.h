// The driver fixture with a spooler job open on its printer and PDEVs built as the driver
// builds them, whose writer sends to that job. EndJob returns what reached the port.
#pragma once

#include <win/windows.h>

#include <rvjob/job_stream.h>
#include <rvjob/page_bitmap.h>

#include <cstdint>
#include <vector>

#include "devmode.h"
#include "stream/job_stream.h"
#include "driver_fixture.h"
#include "enable/pdev.h"

namespace jstest {

using drvtest::Bytes;
using drvtest::Devmode;

// Rows in printer polarity (1 = black), rowBytes apart.
struct Raster {
  DWORD width = 0;
  DWORD height = 0;
  DWORD rowBytes = 0;
  Bytes bits;
  const BYTE* Row(DWORD y) const { return bits.data() + (size_t)y * rowBytes; }
};

// Dark blocks, thin lines and some noise: content that codes to a few kilobytes per stripe
// and that toner save changes.
Raster MakeRaster(DWORD width, DWORD height, DWORD rowBytes, unsigned seed);

// The bytes of the sequence anywhere in the stream, or npos.
size_t Find(const Bytes& stream, const Bytes& sequence, size_t from = 0);

class JobStreamTest : public drvtest::DriverTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // InitPDEV and ComputeBandSize as the driver does them, plus the job buffer of DrvStartDoc.
  PDEV* NewPdev(const DRIVER_DEVMODE& dm, DWORD jobBufferBytes = JOB_BUFFER_BYTES);
  // Makes the page small so that a test's pages stay quick to code: the output page becomes
  // width x height pixels.
  static void ShrinkPage(PDEV* pdev, DWORD width, DWORD height);

  // One page: header, the raster in bands of bandRows (each in a buffer of its own with
  // slack bytes behind its rows, as the band buffer has), page end. False at the first
  // routine that fails.
  static bool PrintPage(PDEV* pdev, const Raster& raster, DWORD bandRows, DWORD slack = 0);
  static int SendBand(PDEV* pdev, const Raster& raster, DWORD firstRow, DWORD rows, DWORD slack);

  // A new spooler job on the printer; the fixture starts the first one.
  void StartJob();
  // Ends the spooler job; the bytes the port received.
  Bytes EndJob();

  std::vector<PDEV*> pdevs_;
  size_t portFilesBefore_ = 0;
  bool jobOpen_ = false;
};

}  // namespace jstest
