#include "rvjob/job_summary.h"

#include <cstdio>

namespace rvjob {
namespace {

std::string Format(const char* fmt, auto... args) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

std::string OptionNames(std::uint8_t options) {
  std::string names;
  auto add = [&](std::uint8_t bit, const char* name) {
    if (!(options & bit)) return;
    if (!names.empty()) names += ", ";
    names += name;
  };
  add(kOptManualDuplex, "manual duplex");
  add(kOptPoster, "poster");
  add(kOptNup, "n-up");
  add(kOptWatermark, "text watermark");
  add(kOptOverlay, "overlay");
  return names.empty() ? "none" : names;
}

// The paper codes of the printer's page header.
std::string PaperName(std::uint8_t code) {
  switch (code) {
    case 0: return "Letter";
    case 1: return "A4";
    case 2: return "Legal";
    case 3: return "B5";
    case 4: return "A3";
    case 5: return "B4";
    case 6: return "A5";
    case 8: return "postcard 100 x 148 mm";
    case 9: return "double postcard 148 x 200 mm";
    case 17: return "envelope 105 x 235 mm";
    case 255: return "custom size";
    default: return Format("unknown paper code %u", code);
  }
}

std::string DescribePage(std::size_t index, const Page& p) {
  std::string s = Format("page %zu at offset %zu: number %u, paper %s, media %u, source %u, %ux%u dpi, "
                         "%s, copies %u, offsets %u,%u\n",
                         index, p.offset, p.number, PaperName(p.paper).c_str(), p.media, p.source, p.xDpi10 * 10u,
                         p.yDpi10 * 10u, p.feed ? "long-edge feed" : "short-edge feed", p.copies,
                         p.xOffset, p.yOffset);
  if (p.paper == 255)
    s += Format("  custom paper %u x %u px, printable %u x %u px\n", p.paperWidth, p.paperHeight,
                p.printableWidth, p.printableHeight);
  const RasterHeader& h = p.raster;
  s += Format("  raster %u x %u, stride %u, %zu %s of %u lines, %llu bytes, sum 0x%04X%s%s\n", h.width,
              h.height, h.stride, p.stripes.size(), p.stripes.size() == 1 ? "stripe" : "stripes",
              h.linesPerStripe, static_cast<unsigned long long>(p.rasterBytes), p.sum,
              p.blank ? " (blank page)" : "", h.prefixed ? "" : ", header without prefix");
  if (!p.stripes.empty() && !p.stripes.front().extent.atMoves.empty() &&
      p.stripes.front().extent.atMoves.front().line == 0)
    s += Format("  AT pixel at tx %u from the first line\n", p.stripes.front().extent.atMoves.front().tx);
  return s;
}

}  // namespace

std::string SummarizeJob(const Job& job, const std::optional<Fault>& fault) {
  if (job.empty) return "empty job: 0 bytes, no pages\n";
  std::string s = Format("job: %zu bytes\n", job.size);
  if (job.loaderBytes)
    s += Format("loader: %zu bytes ahead of the job header (crc32 0x%08X)\n", job.loaderBytes, job.loaderCrc);
  else
    s += "loader: none\n";
  s += Format("options: 0x%02X (%s), economy %s, density %u\n", job.options, OptionNames(job.options).c_str(),
              job.economy ? "on" : "off", job.density);
  std::uint64_t raster = 0;
  for (std::size_t i = 0; i < job.pages.size(); ++i) {
    if (job.duplexPause && job.pagesBeforePause == i) s += "manual-duplex pause\n";
    s += DescribePage(i + 1, job.pages[i]);
    raster += job.pages[i].rasterBytes;
  }
  if (job.duplexPause && job.pagesBeforePause == job.pages.size()) s += "manual-duplex pause\n";
  const char* pages = job.pages.size() == 1 ? "page" : "pages";
  if (fault)
    s += Format("stopped at the fault at offset %zu after %zu whole %s, %llu raster bytes\n", fault->offset,
                job.pages.size(), pages, static_cast<unsigned long long>(raster));
  else
    s += Format("total: %zu %s, %llu raster bytes%s\n", job.pages.size(), pages,
                static_cast<unsigned long long>(raster), job.trailer ? ", job trailer" : "");
  return s;
}

std::string DescribeFault(const Fault& fault) {
  return Format("offset %zu (0x%zX): ", fault.offset, fault.offset) + fault.message;
}

}  // namespace rvjob
