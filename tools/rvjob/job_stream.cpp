#include "rvjob/job_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>


namespace rvjob {
namespace {

using namespace std::string_view_literals;

// The job header's fixed part, with the prefix ahead of the PJL.
constexpr std::string_view kJobHeader =
    "\x00\x00\x1B%-12345X@PJL\r\n@PJL ENTER LANGUAGE=QM\r\n"sv;
constexpr std::string_view kRasterEnd =
    "\x1B\xFF-12345X\x00\x00\x00\x00\x00\x00\x00\x00"sv;
constexpr std::string_view kJobEndPjl = "\x1B%-12345X@PJL\r\n@PJL EOJ\r\n\x1B%-12345X"sv;
// The nine non-zero bytes of the raster end count in the page sum.
constexpr unsigned kRasterEndSum = 670;

enum RecordType : std::uint8_t {
  kJobOptions = 0x11,
  kEconomy = 0x19,
  kDensity = 0x15,
  kPageHeader = 0x12,
  kCustomSize = 0x13,
  kPageBegin = 0x32,
  kRasterHeader = 0x0C,
  kPageSum = 0x1A,
  kPageEnd = 0x18,
  kEndMark = 0x31,
  kJobEnd = 0x17,
  kPause = 0x30,
};

struct RecordKind {
  std::uint8_t type;
  std::uint8_t length;
  const char* name;
};

constexpr RecordKind kRecords[] = {
    {kJobOptions, 6, "job options"},  {kEconomy, 5, "economy"},
    {kDensity, 5, "density"},         {kPageHeader, 18, "page header"},
    {kCustomSize, 12, "custom size"}, {kPageBegin, 4, "page begin"},
    {kRasterHeader, 18, "raster header"}, {kPageSum, 6, "page sum"},
    {kPageEnd, 4, "page end"},        {kEndMark, 5, "end mark"},
    {kJobEnd, 4, "job end"},          {kPause, 4, "pause"},
};

const RecordKind* FindKind(std::uint8_t type) {
  for (const auto& k : kRecords)
    if (k.type == type) return &k;
  return nullptr;
}

bool SameBytes(std::span<const std::uint8_t> bytes, std::string_view text) {
  return std::equal(bytes.begin(), bytes.end(), text.begin(),
                    [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

std::string Hex(unsigned v, int digits = 2) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
  return buf;
}

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

class Walker {
 public:
  explicit Walker(std::span<const std::uint8_t> data) : data_(data) {}

  CheckResult Run() {
    result_.job.size = data_.size();
    if (data_.empty()) {
      result_.job.empty = true;
      return std::move(result_);
    }
    if (JobHeader() && Pages()) Trailer();
    return std::move(result_);
  }

 private:
  std::size_t Left() const { return data_.size() - pos_; }

  bool Fail(std::size_t offset, std::string message) {
    result_.fault = Fault{offset, std::move(message)};
    return false;
  }

  bool Need(std::size_t start, std::size_t n, const std::string& what) {
    if (data_.size() - start >= n) return true;
    return Fail(data_.size(), "file ends at offset " + std::to_string(data_.size()) +
                                  " inside the " + what + " that starts at offset " +
                                  std::to_string(start));
  }

  bool Expect(std::string_view bytes, const std::string& what) {
    const std::size_t start = pos_;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (!Need(start, i + 1, what)) return false;
      auto want = static_cast<std::uint8_t>(bytes[i]);
      if (data_[start + i] != want)
        return Fail(start + i, "the " + what + " that starts at offset " +
                                   std::to_string(start) + " has " + Hex(data_[start + i]) +
                                   " where " + Hex(want) + " belongs");
    }
    pos_ += bytes.size();
    return true;
  }

  bool Prefix(const std::string& what) {
    for (int i = 0; i < 2; ++i) {
      if (pos_ + i >= data_.size())
        return Fail(data_.size(), "file ends at offset " + std::to_string(data_.size()) +
                                      " where the prefix 00 00 of the " + what + " belongs");
      if (data_[pos_ + i] != 0)
        return Fail(pos_ + i, "expected the prefix 00 00 of the " + what + ", found " +
                                  Hex(data_[pos_ + i]));
    }
    pos_ += 2;
    return true;
  }

  // A framed record: 0x0B, its length, its type, payload, checksum. Returns its bytes.
  const std::uint8_t* Record(std::uint8_t type) {
    const RecordKind* kind = FindKind(type);
    const std::string what = std::string(kind->name) + " record";
    const std::size_t start = pos_;
    if (!Need(start, 3, what)) return nullptr;
    const std::uint8_t* r = data_.data() + start;
    if (r[0] != 0x0B) {
      Fail(start, "expected the " + what + " (0B " + Hex(kind->length).substr(2) + " " +
                      Hex(type).substr(2) + " ...), found " + Hex(r[0]));
      return nullptr;
    }
    if (r[2] != type) {
      const RecordKind* other = FindKind(r[2]);
      Fail(start + 2, "record type " + Hex(r[2]) +
                          (other ? " (" + std::string(other->name) + ")" : " (unknown)") +
                          " where the " + what + " (type " + Hex(type) + ") belongs");
      return nullptr;
    }
    if (r[1] != kind->length) {
      Fail(start + 1, "the " + what + " gives its length as " + std::to_string(r[1]) +
                          "; it is " + std::to_string(kind->length) + " bytes");
      return nullptr;
    }
    if (!Need(start, kind->length, what)) return nullptr;
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < kind->length; ++i) sum += r[i];
    const std::uint8_t want = static_cast<std::uint8_t>(256 - (sum & 0xFF));
    if (r[kind->length - 1] != want) {
      Fail(start + kind->length - 1,
           "checksum " + Hex(r[kind->length - 1]) + " of the " + what + " at offset " +
               std::to_string(start) + " is wrong: the record sums to " +
               Hex((sum + r[kind->length - 1]) & 0xFF) + " mod 256, not 0 (checksum " +
               Hex(want) + " would be right)");
      return nullptr;
    }
    pos_ += kind->length;
    return r;
  }

  const std::uint8_t* PrefixedRecord(std::uint8_t type) {
    if (!Prefix(std::string(FindKind(type)->name) + " record")) return nullptr;
    return Record(type);
  }

  bool JobHeader() {
    Job& job = result_.job;
    static const std::vector<std::uint8_t> signature(kJobHeader.begin(), kJobHeader.end());
    auto it = std::search(data_.begin(), data_.end(),
                          std::boyer_moore_horspool_searcher(signature.begin(), signature.end()));
    if (it == data_.end()) {
      if (data_.size() < kJobHeader.size() && SameBytes(data_, kJobHeader))
        return Fail(data_.size(), "file ends at offset " + std::to_string(data_.size()) +
                                      " inside the job header");
      return Fail(0, "no job header: the file holds no 00 00 ESC %-12345X@PJL ... "
                     "@PJL ENTER LANGUAGE=QM");
    }
    const std::size_t at = static_cast<std::size_t>(it - data_.begin());
    if (at >= kLoaderLimit)
      return Fail(0, "the loader ahead of the job header is " + std::to_string(at) +
                         " bytes; a loader file of " + std::to_string(kLoaderLimit) +
                         " bytes or more is not sent");
    job.loaderBytes = at;
    job.loaderCrc = at ? static_cast<std::uint32_t>(crc32(0, data_.data(), static_cast<uInt>(at))) : 0;
    pos_ = at + kJobHeader.size();

    const std::size_t optionsAt = pos_ + 2;
    const std::uint8_t* r = PrefixedRecord(kJobOptions);
    if (!r) return false;
    if (r[3] != 0) return Fail(optionsAt + 3, "job options byte 3 is " + Hex(r[3]) + ", not 0x00");
    constexpr std::uint8_t known =
        kOptOverlay | kOptNup | kOptPoster | kOptAlways | kOptManualDuplex | kOptWatermark;
    if (r[4] & ~known)
      return Fail(optionsAt + 4, "job options " + Hex(r[4]) + " carry unknown bits " +
                                     Hex(r[4] & ~known & 0xFF));
    if (!(r[4] & kOptAlways))
      return Fail(optionsAt + 4, "job options " + Hex(r[4]) + " lack the bit 0x10");
    job.options = r[4];

    const std::size_t economyAt = pos_ + 2;
    if (!(r = PrefixedRecord(kEconomy))) return false;
    if (r[3] > 1) return Fail(economyAt + 3, "economy is " + Hex(r[3]) + ", not 0 or 1");
    job.economy = r[3];

    const std::size_t densityAt = pos_ + 2;
    if (!(r = PrefixedRecord(kDensity))) return false;
    if (r[3] > 4) return Fail(densityAt + 3, "density is " + std::to_string(r[3]) + ", not 0 to 4");
    job.density = r[3];
    return true;
  }

  bool Pages() {
    Job& job = result_.job;
    while (true) {
      if (pos_ >= data_.size())
        return Fail(data_.size(), "file ends at offset " + std::to_string(data_.size()) +
                                      " where a page or the job trailer belongs");
      const std::uint8_t b = data_[pos_];
      if (b == 0x0B) {
        if (!DuplexPause()) return false;
        continue;
      }
      if (b != 0x00)
        return Fail(pos_, "expected a page header, the manual-duplex pause or the job trailer, found " +
                              Hex(b));
      if (Left() > 4 && data_[pos_ + 4] == kEndMark) return true;
      Page page;
      if (!OnePage(page)) return false;
      job.pages.push_back(std::move(page));
    }
  }

  bool DuplexPause() {
    Job& job = result_.job;
    const std::size_t at = pos_;
    const std::uint8_t* r = Record(kEndMark);
    if (!r) return false;
    if (r[3] != 0x80) return Fail(at + 3, "end mark byte 3 is " + Hex(r[3]) + ", not 0x80");
    if (!Record(kPause)) return false;
    if (!(job.options & kOptManualDuplex))
      return Fail(at, "manual-duplex pause in a job whose options lack manual duplex (0x20)");
    if (job.duplexPause) return Fail(at, "a second manual-duplex pause");
    job.duplexPause = true;
    job.pagesBeforePause = job.pages.size();
    return true;
  }

  bool IsRasterEnd() const {
    return Left() >= 3 && data_[pos_] == 0x1B && data_[pos_ + 1] == 0xFF && data_[pos_ + 2] == '-';
  }

  bool OnePage(Page& page) {
    const std::string name = "page " + std::to_string(result_.job.pages.size() + 1);
    page.offset = pos_;

    const std::size_t headerAt = pos_ + 2;
    const std::uint8_t* r = PrefixedRecord(kPageHeader);
    if (!r) return false;
    page.paper = r[3];
    page.media = r[4];
    page.xDpi10 = r[5];
    page.yDpi10 = r[6];
    page.source = r[7];
    page.feed = r[8];
    page.copies = U16(r + 9);
    page.xOffset = U16(r + 11);
    page.yOffset = U16(r + 13);
    page.number = U16(r + 15);
    for (int i : {5, 6}) {
      if (r[i] != 30 && r[i] != 36 && r[i] != 60 && r[i] != 120)
        return Fail(headerAt + i, name + ": resolution byte " + std::to_string(r[i]) +
                                      " is not 30, 36, 60 or 120 (dpi / 10)");
    }
    if (r[8] != 0 && r[8] != 0x40)
      return Fail(headerAt + 8, name + ": feed byte " + Hex(r[8]) + " is not 0x00 or 0x40");

    const std::size_t customAt = pos_ + 2;
    if (!(r = PrefixedRecord(kCustomSize))) return false;
    page.paperWidth = U16(r + 3);
    page.paperHeight = U16(r + 5);
    page.printableWidth = U16(r + 7);
    page.printableHeight = U16(r + 9);
    if (page.paper != 255) {
      for (int i = 3; i < 11; ++i)
        if (r[i] != 0)
          return Fail(customAt + i, name + ": the custom size record of a standard paper (" +
                                        std::to_string(page.paper) + ") must be all zero");
    }

    if (!PrefixedRecord(kPageBegin)) return false;

    if (IsRasterEnd())
      return Fail(pos_, name + " has no raster: the raster end comes where the raster header belongs");
    RasterHeader& h = page.raster;
    if (Left() >= 1 && data_[pos_] == 0x00) {
      if (!Prefix("raster header record")) return false;
      h.prefixed = true;
    }
    h.offset = pos_;
    if (!(r = Record(kRasterHeader))) return false;
    if (r[3] != 0) return Fail(h.offset + 3, name + ": raster header byte 3 is " + Hex(r[3]) + ", not 0x00");
    if (r[4] != 0x20)
      return Fail(h.offset + 4, name + ": compression " + Hex(r[4]) + " is not JBIG (0x20)");
    h.width = U16(r + 5);
    h.height = U16(r + 7);
    h.stride = U16(r + 9);
    h.linesPerStripe = U16(r + 11);
    h.firstStripeBytes = U32(r + 13);
    if (h.height == 0) return Fail(h.offset + 7, name + ": the raster header announces 0 lines");
    if (h.stride == 0 || h.stride % 32)
      return Fail(h.offset + 9, name + ": line stride " + std::to_string(h.stride) +
                                    " is not a positive multiple of 32");
    if (h.linesPerStripe == 0) return Fail(h.offset + 11, name + ": 0 lines per stripe");

    const std::uint32_t stripes = (h.height + h.linesPerStripe - 1u) / h.linesPerStripe;
    const std::string layout = std::to_string(h.height) + " lines in " + std::to_string(stripes) +
                               (stripes == 1 ? " stripe" : " stripes") + " of " +
                               std::to_string(h.linesPerStripe);
    unsigned sum = 0;
    bool allEmpty = true;
    while (!IsRasterEnd()) {
      const std::uint32_t i = static_cast<std::uint32_t>(page.stripes.size());
      if (i == stripes) {
        // A raster end cut short by the end of the file is reported as such.
        if (Left() < kRasterEnd.size() && SameBytes(data_.subspan(pos_), kRasterEnd)) break;
        return Fail(pos_, name + ": one stripe more than the raster header announces (" + layout + ")");
      }
      Stripe s;
      if (auto fault = ScanStripe(data_, pos_, s.extent)) {
        result_.fault = fault;
        return false;
      }
      if (i == 0 && s.extent.size() != h.firstStripeBytes)
        return Fail(h.offset + 13, name + ": the raster header announces a first stripe of " +
                                       std::to_string(h.firstStripeBytes) + " bytes; the stripe at offset " +
                                       std::to_string(s.extent.begin) + " has " +
                                       std::to_string(s.extent.size()));
      s.lines = std::min<std::uint32_t>(h.linesPerStripe, h.height - i * h.linesPerStripe);
      for (const AtMove& m : s.extent.atMoves)
        if (m.line >= s.lines)
          return Fail(m.offset + 2, name + ": ATMOVE at line " + std::to_string(m.line) +
                                        " of a stripe of " + std::to_string(s.lines) + " lines");
      for (std::size_t k = s.extent.begin; k < s.extent.end; ++k) sum += data_[k];
      allEmpty = allEmpty && s.extent.empty();
      page.rasterBytes += s.extent.size();
      pos_ = s.extent.end;
      page.stripes.push_back(std::move(s));
    }
    if (page.stripes.size() < stripes)
      return Fail(pos_, name + ": the raster ends after " + std::to_string(page.stripes.size()) +
                            " of the announced " + layout);
    if (!Expect(kRasterEnd, "raster end")) return false;

    const std::size_t sumAt = pos_ + 2;
    if (!(r = PrefixedRecord(kPageSum))) return false;
    page.sum = U16(r + 3);
    const std::uint16_t want = static_cast<std::uint16_t>(sum + kRasterEndSum);
    if (page.sum != want) {
      if (allEmpty && page.sum == kRasterEndSum)
        page.blank = true;
      else
        return Fail(sumAt + 3, name + ": page sum " + Hex(page.sum, 4) + " does not match the " +
                                   Hex(want, 4) + " of its raster and raster end");
    }
    if (!Prefix("page end record") || !Record(kPageEnd)) return false;
    page.end = pos_;
    return true;
  }

  bool Trailer() {
    const std::size_t at = pos_ + 2;
    const std::uint8_t* r = PrefixedRecord(kEndMark);
    if (!r) return false;
    if (r[3] != 0x80) return Fail(at + 3, "end mark byte 3 is " + Hex(r[3]) + ", not 0x80");
    if (!PrefixedRecord(kJobEnd)) return false;
    if (!Prefix("PJL end of job") || !Expect(kJobEndPjl, "PJL end of job")) return false;
    result_.job.trailer = true;
    if (pos_ != data_.size())
      return Fail(pos_, std::to_string(data_.size() - pos_) + " bytes follow the end of the job");
    return true;
  }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  CheckResult result_;
};

}  // namespace

CheckResult CheckJob(std::span<const std::uint8_t> stream) { return Walker(stream).Run(); }

}  // namespace rvjob
