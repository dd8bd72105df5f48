#include "rvjob/page_decoder.h"

#include <algorithm>
#include <string>

#include "rvjob/jbig_decoder.h"

namespace rvjob {

namespace {

// Lines wider than a raster header can announce.
constexpr std::uint32_t kMaxWidth = 65535;

std::optional<Fault> Allocate(std::uint32_t width, std::uint32_t height, std::uint64_t maxPixels, std::size_t at,
                              PageBitmap& out) {
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (pixels > maxPixels)
    return Fault{at, "page of " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels is larger than this decoder takes"};
  out.width = width;
  out.height = height;
  out.rowBytes = (out.width + 7) / 8;
  out.bits.assign(out.rowBytes * out.height, 0);
  return std::nullopt;
}

}  // namespace

std::optional<Fault> DecodePage(std::span<const std::uint8_t> stream, const Page& page,
                                PageBitmap& out, std::uint64_t maxPixels) {
  const RasterHeader& h = page.raster;
  if (auto fault = Allocate(h.stride, h.height, maxPixels, h.offset, out)) return fault;

  JbigDecoder decoder(out.width);
  std::uint32_t y = 0;
  for (const Stripe& s : page.stripes) {
    const StripeExtent& e = s.extent;
    if (e.end > stream.size() || y + s.lines > out.height)
      return Fault{e.begin, "stripe does not belong to this stream"};
    decoder.DecodeStripe(stream.subspan(e.dataBegin, e.dataEnd - e.dataBegin), s.lines,
                         e.atMoves, out.Row(y), out.rowBytes);
    y += s.lines;
  }
  return std::nullopt;
}

std::optional<Fault> DecodeStripes(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                                   std::uint32_t linesPerStripe, PageBitmap& out, std::uint64_t maxPixels) {
  if (width == 0 || height == 0 || linesPerStripe == 0 || width > kMaxWidth)
    return Fault{0, "page of " + std::to_string(width) + " x " + std::to_string(height) + " pixels in stripes of " +
                        std::to_string(linesPerStripe) + " lines cannot be coded"};
  if (auto fault = Allocate(width, height, maxPixels, 0, out)) return fault;
  JbigDecoder decoder(width);
  std::size_t pos = 0;
  for (std::uint32_t y = 0; y < height;) {
    StripeExtent e;
    if (auto fault = ScanStripe(data, pos, e)) return fault;
    const std::uint32_t lines = std::min(linesPerStripe, height - y);
    for (const AtMove& m : e.atMoves)
      if (m.line >= lines)
        return Fault{m.offset + 2, "ATMOVE at line " + std::to_string(m.line) + " of a stripe of " +
                                       std::to_string(lines) + " lines"};
    decoder.DecodeStripe(data.subspan(e.dataBegin, e.dataEnd - e.dataBegin), lines, e.atMoves, out.Row(y),
                         out.rowBytes);
    y += lines;
    pos = e.end;
  }
  if (pos != data.size()) return Fault{pos, "data after the page's last stripe"};
  return std::nullopt;
}

}  // namespace rvjob
