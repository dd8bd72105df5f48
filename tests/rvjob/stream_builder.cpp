#include "stream_builder.h"

#include <fstream>
#include <iterator>
#include <numeric>
#include <string_view>

namespace rvjobtest {
namespace {

using namespace std::string_view_literals;

void AppendText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

const Bytes kPrefix = {0x00, 0x00};

}  // namespace

Bytes Framed(std::uint8_t type, const Bytes& payload) {
  // Pushed one by one: GCC 12 at -O3 takes an insert behind a three-byte list for an overrun.
  Bytes r;
  r.reserve(payload.size() + 4);
  r.push_back(0x0B);
  r.push_back(static_cast<std::uint8_t>(payload.size() + 4));
  r.push_back(type);
  Append(r, payload);
  unsigned sum = std::accumulate(r.begin(), r.end(), 0u);
  r.push_back(static_cast<std::uint8_t>(256 - (sum & 0xFF)));
  return r;
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
Bytes Le16(unsigned v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}; }
Bytes Le32(unsigned v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}

void Reseal(Bytes& stream, std::size_t at) {
  const std::size_t length = stream[at + 1];
  unsigned sum = 0;
  for (std::size_t i = 0; i + 1 < length; ++i) sum += stream[at + i];
  stream[at + length - 1] = static_cast<std::uint8_t>(256 - (sum & 0xFF));
}

std::vector<Bytes> BlankStripes(unsigned count) {
  std::vector<Bytes> stripes = {{0xFF, 0x06, 0, 0, 0, 0, 0x08, 0x00, 0xFF, 0x02}};
  for (unsigned i = 1; i < count; ++i) stripes.push_back({0xFF, 0x02});
  return stripes;
}

Bytes BuildJob(const JobSpec& job) {
  Bytes out = job.loader;
  if (job.pages.empty() && job.pauseAfter < 0) return out;
  Append(out, kPrefix);
  AppendText(out, "\x1B%-12345X@PJL\r\n@PJL ENTER LANGUAGE=QM\r\n"sv);
  for (auto [type, value] : {std::pair{0x11, -1}, {0x19, int(job.economy)}, {0x15, int(job.density)}}) {
    Append(out, kPrefix);
    Append(out, type == 0x11 ? Framed(0x11, {0x00, job.options}) : Framed(std::uint8_t(type), {std::uint8_t(value)}));
  }
  for (std::size_t n = 0; n < job.pages.size(); ++n) {
    if (static_cast<int>(n) == job.pauseAfter) Append(out, {0x0B, 0x05, 0x31, 0x80, 0x3F, 0x0B, 0x04, 0x30, 0xC1});
    const PageSpec& p = job.pages[n];
    Bytes header = {p.paper, p.media, p.dpi10, p.dpi10, p.source, p.feed};
    for (unsigned v : {p.copies, p.xOffset, p.yOffset, p.number}) Append(header, Le16(v));
    Append(out, kPrefix);
    Append(out, Framed(0x12, header));
    Append(out, kPrefix);
    Append(out, {0x0B, 0x0C, 0x13, 0, 0, 0, 0, 0, 0, 0, 0, 0xD6});
    Append(out, kPrefix);
    Append(out, {0x0B, 0x04, 0x32, 0xBF});

    const bool blank = p.stripes.empty();
    const std::vector<Bytes> stripes =
        blank ? BlankStripes((p.height + p.linesPerStripe - 1) / p.linesPerStripe) : p.stripes;
    Bytes raster = {0x00, 0x20};
    for (unsigned v : {p.width, p.height, p.stride, p.linesPerStripe}) Append(raster, Le16(v));
    Append(raster, Le32(static_cast<unsigned>(stripes.front().size())));
    if (p.prefixedRaster) Append(out, kPrefix);
    Append(out, Framed(0x0C, raster));
    unsigned sum = 670;
    for (const Bytes& s : stripes) {
      Append(out, s);
      if (!blank) sum = std::accumulate(s.begin(), s.end(), sum);
    }
    AppendText(out, "\x1B\xFF-12345X\0\0\0\0\0\0\0\0"sv);
    Append(out, kPrefix);
    Append(out, Framed(0x1A, Le16(sum & 0xFFFF)));
    Append(out, kPrefix);
    Append(out, {0x0B, 0x04, 0x18, 0xD9});
  }
  if (static_cast<int>(job.pages.size()) == job.pauseAfter)
    Append(out, {0x0B, 0x05, 0x31, 0x80, 0x3F, 0x0B, 0x04, 0x30, 0xC1});
  Append(out, kPrefix);
  Append(out, {0x0B, 0x05, 0x31, 0x80, 0x3F});
  Append(out, kPrefix);
  Append(out, {0x0B, 0x04, 0x17, 0xDA});
  Append(out, kPrefix);
  AppendText(out, "\x1B%-12345X@PJL\r\n@PJL EOJ\r\n\x1B%-12345X"sv);
  return out;
}

std::vector<Bytes> SplitStripes(const Bytes& bid) {
  std::vector<Bytes> stripes;
  Bytes current;
  for (std::size_t i = 0; i < bid.size(); ++i) {
    current.push_back(bid[i]);
    if (bid[i] == 0xFF && i + 1 < bid.size()) {
      current.push_back(bid[++i]);
      if (bid[i] == 0x02) stripes.push_back(std::move(current)), current.clear();
    }
  }
  return stripes;
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace rvjobtest
