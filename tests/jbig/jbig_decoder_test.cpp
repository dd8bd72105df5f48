// The printer stand-in's stripe decoder against jbigkit's decoder on the coder's corpus and
// on what T.82 allows beyond the coder's profile, and its refusal of everything else.
#include <gtest/gtest.h>

#include <rvjob/jbig_decoder.h>
#include <rvjob/jbig_stripe.h>
#include <rvjob/page_decoder.h>

#include <functional>

#include "jbig_bie.h"
#include "jbig_corpus.h"
#include "jbig_oracle.h"

namespace {

using namespace rvjbig;

Page AsPage(const rvjob::PageBitmap& bitmap) {
  Page p;
  p.rowBytes = static_cast<DWORD>(bitmap.rowBytes);
  p.height = bitmap.height;
  p.bits = bitmap.bits;
  return p;
}

std::string Decode(const Bytes& data, DWORD width, DWORD height, DWORD l0, Page* out) {
  rvjob::PageBitmap bitmap;
  if (auto fault = rvjob::DecodeStripes(data, width, height, l0, bitmap)) return fault->message;
  *out = AsPage(bitmap);
  return "";
}

class DecoderCorpusTest : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(DecoderCorpusTest, AgreesWithJbigkit) {
  ASSERT_TRUE(OracleAvailable()) << "jbgtopbm85 (jbigkit-bin) is needed";
  const CorpusCase& c = GetParam();
  Page page = c.make();
  CodedPage coded = EncodePage(page, c.l0);
  ASSERT_EQ(coded.error, "");
  Page reference;
  DWORD width = 0;
  std::string error;
  ASSERT_TRUE(OracleDecode(MakeBie(page.Width(), page.height, c.l0, coded.stripes), &reference, &width, &error))
      << error;
  Page decoded;
  ASSERT_EQ(Decode(Concat(coded.stripes), page.Width(), page.height, c.l0, &decoded), "");
  EXPECT_EQ(PageDifference(decoded, reference), "");
}

INSTANTIATE_TEST_SUITE_P(Pages, DecoderCorpusTest, ::testing::ValuesIn(Corpus()),
                         [](const ::testing::TestParamInfo<CorpusCase>& info) { return std::string(info.param.name); });

TEST(JbigStripeDecoder, TakesOneStripeAtATime) {
  Page page = TextPage(64, 200, 200, 30);
  CodedPage coded = EncodePage(page, 30);
  ASSERT_EQ(coded.error, "");
  rvjob::JbigDecoder decoder(page.Width());
  Page decoded = WhitePage(page.rowBytes, page.height);
  DWORD y = 0;
  for (const Bytes& s : coded.stripes) {
    rvjob::StripeExtent extent;
    ASSERT_FALSE(rvjob::ScanStripe(s, 0, extent));
    EXPECT_EQ(extent.end, s.size());
    const DWORD lines = std::min<DWORD>(30, page.height - y);
    decoder.DecodeStripe(std::span(s).subspan(extent.dataBegin, extent.dataEnd - extent.dataBegin), lines,
                         extent.atMoves, decoded.Row(y), decoded.rowBytes);
    y += lines;
  }
  EXPECT_EQ(y, page.height);
  EXPECT_EQ(PageDifference(decoded, page), "");
}

// Stripes that start without an AT move (the default AT pixel), or move the AT pixel further
// down a stripe, are not what the coder writes, but T.82 allows them and the printer reads
// them into a page of the announced size.
TEST(JbigStripeDecoder, ReadsWhatT82AllowsBeyondTheCodersProfile) {
  Page page = RandomPage(8, 40, 0.3, 32);
  CodedPage coded = EncodePage(page, 20);
  ASSERT_EQ(coded.error, "");
  struct Case {
    const char* name;
    std::function<void(std::vector<Bytes>&)> change;
  } cases[] = {
      {"no ATMOVE", [](std::vector<Bytes>& s) { s[0].erase(s[0].begin(), s[0].begin() + 8); }},
      {"ATMOVE later in the stripe", [](std::vector<Bytes>& s) { s[0][5] = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Bytes> stripes = coded.stripes;
    c.change(stripes);
    Page decoded;
    ASSERT_EQ(Decode(Concat(stripes), page.Width(), page.height, 20, &decoded), "");
    EXPECT_EQ(decoded.bits.size(), page.bits.size());
  }
}

// Data no printer takes is refused with a reason, never misread.
TEST(JbigStripeDecoder, RefusesWhatThePrinterDoesNotTake) {
  Page page = RandomPage(8, 40, 0.3, 32);
  CodedPage coded = EncodePage(page, 20);
  ASSERT_EQ(coded.error, "");
  const Bytes good = Concat(coded.stripes);
  struct Case {
    const char* name;
    std::function<void(Bytes&)> spoil;
    DWORD width, height, l0;
  };
  const DWORD w = page.Width(), h = page.height;
  const Case cases[] = {
      {"cut before the last SDNORM", [](Bytes& b) { b.pop_back(); }, w, h, 20},
      {"a stripe missing", [&](Bytes& b) { b.resize(coded.stripes[0].size()); }, w, h, 20},
      {"data after the page", [](Bytes& b) { b.push_back(0x12); }, w, h, 20},
      {"ATMOVE past the stripe's lines", [](Bytes& b) { b[5] = 20; }, w, h, 20},
      {"ATMOVE moving up", [](Bytes& b) { b[7] = 1; }, w, h, 20},
      {"ATMOVE onto a template pixel", [](Bytes& b) { b[6] = 2; }, w, h, 20},
      {"SDRST instead of SDNORM", [](Bytes& b) { b.back() = 0x03; }, w, h, 20},
      {"width 0", [](Bytes&) {}, 0, h, 20},
      {"height 0", [](Bytes&) {}, w, 0, 20},
      {"stripe height 0", [](Bytes&) {}, w, h, 0},
      {"width too large", [](Bytes&) {}, 70000, h, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data = good;
    c.spoil(data);
    Page decoded;
    EXPECT_NE(Decode(data, c.width, c.height, c.l0, &decoded), "");
  }
}

// Damaged data either fails or decodes to some page of the announced size; it never reads or
// writes out of bounds (the sanitizer build checks that).
TEST(JbigStripeDecoder, SurvivesDamagedData) {
  Page page = TextPage(32, 120, 200, 33);
  CodedPage coded = EncodePage(page, 25);
  ASSERT_EQ(coded.error, "");
  const Bytes good = Concat(coded.stripes);
  Rng rng(34);
  for (int round = 0; round < 300; ++round) {
    Bytes data = good;
    for (DWORD flips = 1 + rng.Below(4); flips > 0; --flips) {
      data[rng.Below((DWORD)data.size())] ^= (BYTE)(1 + rng.Below(255));
    }
    Page decoded;
    if (Decode(data, page.Width(), page.height, 25, &decoded).empty()) {
      EXPECT_EQ(decoded.bits.size(), page.bits.size());
    }
  }
}

}  // namespace
