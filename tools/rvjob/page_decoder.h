#pragma once
// Decodes one checked page of a job stream into its bitmap.

#include <cstdint>
#include <optional>
#include <span>

#include "rvjob/job_stream.h"
#include "rvjob/page_bitmap.h"
#include "rvjob/stream_fault.h"

namespace rvjob {

// A 1200-dpi A3 page is about 280 million pixels; far more means a broken header.
constexpr std::uint64_t kDefaultMaxPixels = std::uint64_t{1} << 31;

// The bitmap is as wide as the coded lines (the raster header's stride) and as high as
// the lines it announces. `stream` is the buffer that CheckJob walked.
std::optional<Fault> DecodePage(std::span<const std::uint8_t> stream, const Page& page,
                                PageBitmap& out, std::uint64_t maxPixels = kDefaultMaxPixels);

// A page's stripes back to back as the coder writes them, without the job stream around
// them: the size comes from outside, each stripe is scanned as the job walker scans it, and
// data after the last stripe is a fault.
std::optional<Fault> DecodeStripes(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                                   std::uint32_t linesPerStripe, PageBitmap& out,
                                   std::uint64_t maxPixels = kDefaultMaxPixels);

}  // namespace rvjob
