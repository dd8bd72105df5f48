// The stripe coder against jbigkit's decoder, run as a separate process, and its result and
// rollback conventions.
#include <gtest/gtest.h>

#include <jbig/jbig.h>

#include <functional>

#include "jbig_corpus.h"
#include "jbig_oracle.h"

namespace {

using namespace rvjbig;

const Bytes kAtMove = {0xFF, 0x06, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00};
const Bytes kSdnorm = {0xFF, 0x02};

// What is wrong with the framing of one coded stripe: the ATMOVE opens the page's first
// stripe, SDNORM ends every stripe, every 0xFF of the data is followed by 0x00, and the data
// ends in 0x00 only where that 0x00 follows a 0xFF.
std::string FramingFault(const Bytes& s, bool first) {
  SIZE_T begin = 0;
  if (first) {
    if (s.size() < kAtMove.size() || !std::equal(kAtMove.begin(), kAtMove.end(), s.begin())) {
      return "no ATMOVE ahead of the first stripe";
    }
    begin = kAtMove.size();
  }
  if (s.size() < begin + 2 || s[s.size() - 2] != 0xFF || s.back() != 0x02) {
    return "no SDNORM at the end";
  }
  SIZE_T end = s.size() - 2;
  for (SIZE_T i = begin; i < end; ++i) {
    if (s[i] == 0xFF && (i + 1 >= end || s[i + 1] != 0x00)) {
      return "0xFF without 0x00 at " + std::to_string(i);
    }
  }
  if (end > begin && s[end - 1] == 0x00 && (end - begin < 2 || s[end - 2] != 0xFF)) {
    return "trailing 0x00";
  }
  return "";
}

std::string PageFramingFault(const CodedPage& c) {
  for (SIZE_T i = 0; i < c.stripes.size(); ++i) {
    std::string fault = FramingFault(c.stripes[i], i == 0);
    if (!fault.empty()) {
      return "stripe " + std::to_string(i) + ": " + fault;
    }
  }
  return "";
}

int Encode(const Page& p, DWORD firstLine, DWORD lines, DWORD stripe, Bytes& out, DWORD capacity) {
  return JbigEncode(p.Row(firstLine), out.data(), lines * p.rowBytes, capacity, p.rowBytes, stripe, FALSE, FALSE, 8);
}

class JbigOracle : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(OracleAvailable()) << "jbgtopbm85 (jbigkit-bin) is needed"; }
};

// --- The corpus, decoded by the outside decoder ---

class CorpusTest : public JbigOracle, public ::testing::WithParamInterface<CorpusCase> {};

TEST_P(CorpusTest, DecodesBitForBit) {
  const CorpusCase& c = GetParam();
  Page page = c.make();
  CodedPage coded = EncodePage(page, c.l0);
  ASSERT_EQ(coded.error, "");
  EXPECT_EQ(coded.rollbacks, 0);
  EXPECT_EQ(PageFramingFault(coded), "");
  EXPECT_EQ(OracleMismatch(MakeBie(page.Width(), page.height, c.l0, coded.stripes), page), "");
}

INSTANTIATE_TEST_SUITE_P(Pages, CorpusTest, ::testing::ValuesIn(Corpus()),
                         [](const ::testing::TestParamInfo<CorpusCase>& info) { return std::string(info.param.name); });

// The AT offset the entry takes besides the writer's 8. On the sparse and the dense page whole
// words are white, or black, but for an AT pixel in the word before.
TEST_F(JbigOracle, OtherAtOffsetsDecode) {
  const Page pages[] = {RandomPage(12, 50, 0.3, 16), TextPage(A4RowBytes(100), 120, 100, 3),
                        RandomPage(12, 50, 0.995, 18)};
  for (const Page& page : pages) {
    for (DWORD tx : {3u, 4u, 15u, 16u}) {
      CodedPage coded = EncodePage(page, 16, tx);
      ASSERT_EQ(coded.error, "") << tx;
      Bytes bie = MakeBie(page.Width(), page.height, 16, coded.stripes, 16);
      EXPECT_EQ(OracleMismatch(bie, page), "") << "width " << page.Width() << ", tx " << tx;
    }
  }
}

// --- Results at the edges ---

TEST(JbigEncode, WhiteStripesAreOnlyMarkers) {
  for (DWORD rowBytes : {4u, 620u, 3840u}) {
    Page page = WhitePage(rowBytes, 30);
    CodedPage coded = EncodePage(page, 10);
    ASSERT_EQ(coded.error, "");
    ASSERT_EQ(coded.stripes.size(), 3u);
    EXPECT_EQ(coded.stripes[0], (Bytes{0xFF, 0x06, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0xFF, 0x02})) << rowBytes;
    EXPECT_EQ(coded.stripes[1], kSdnorm) << rowBytes;
    EXPECT_EQ(coded.stripes[2], kSdnorm) << rowBytes;
  }
}

TEST_F(JbigOracle, StripeOfRepeatedLinesCodesOnlyTheirTypicality) {
  // Stripe 1 repeats the last line of stripe 0 throughout: nothing but one typicality symbol
  // per line is coded, which takes a few bytes for 200 lines.
  Page page = RandomPage(64, 210, 0.4, 17);
  for (DWORD y = 11; y < page.height; ++y) {
    std::copy(page.Row(9), page.Row(10), page.Row(y));
  }
  std::copy(page.Row(9), page.Row(10), page.Row(10));
  CodedPage coded = EncodePage(page, 10);
  ASSERT_EQ(coded.error, "");
  ASSERT_GE(coded.stripes.size(), 2u);
  EXPECT_LE(coded.stripes[1].size(), 6u);
  EXPECT_EQ(OracleMismatch(MakeBie(page.Width(), page.height, 10, coded.stripes), page), "");
}

TEST(JbigEncode, FirstStripeCodedTwiceGivesTheSameBytes) {
  Page page = TextPage(64, 120, 200, 18);
  CodedPage once = EncodePage(page, 40);
  ASSERT_EQ(once.error, "");
  Bytes out(AmpleCapacity(40 * page.rowBytes));
  int first = Encode(page, 0, 40, 0, out, (DWORD)out.size());
  int again = Encode(page, 0, 40, 0, out, (DWORD)out.size());
  ASSERT_EQ(first, again);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + again), once.stripes[0]);
  for (DWORD stripe = 1; stripe < 3; ++stripe) {
    int r = Encode(page, stripe * 40, 40, stripe, out, (DWORD)out.size());
    ASSERT_GT(r, 0);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + r), once.stripes[stripe]) << stripe;
  }
}

// Capacity exactly met is a success; one byte less fails with the full size, writes nothing
// past the capacity and leaves the state as it was, so the repeat gives the same bytes and the
// page goes on as if nothing had happened.
TEST(JbigEncode, CapacityBoundary) {
  const BYTE kGuard = 0xA5;
  struct Case {
    const char* name;
    Page page;
    DWORD stripe;  // the stripe tested; those before it are coded with ample room
  };
  const Case cases[] = {
      {"white_first", WhitePage(16, 40), 0},
      {"text_first", TextPage(64, 80, 200, 19), 0},
      {"text_later", TextPage(64, 80, 200, 19), 2},
      {"random_later", RandomPage(16, 80, 0.5, 20), 3},
  };
  const DWORD l0 = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CodedPage whole = EncodePage(c.page, l0);
    ASSERT_EQ(whole.error, "");
    const Bytes& want = whole.stripes[c.stripe];
    const DWORD need = (DWORD)want.size();
    for (DWORD offered : {need - 1, need / 2, std::min(need - 1, 5u), 1u, 0u}) {
      SCOPED_TRACE(offered);
      Bytes out(AmpleCapacity(l0 * c.page.rowBytes));
      for (DWORD s = 0; s < c.stripe; ++s) {
        ASSERT_GT(Encode(c.page, s * l0, l0, s, out, (DWORD)out.size()), 0);
      }
      std::fill(out.begin(), out.end(), kGuard);
      EXPECT_EQ(Encode(c.page, c.stripe * l0, l0, c.stripe, out, offered), -(int)need);
      EXPECT_TRUE(std::all_of(out.begin() + offered, out.end(), [&](BYTE b) { return b == kGuard; }));
      ASSERT_EQ(Encode(c.page, c.stripe * l0, l0, c.stripe, out, need), (int)need);
      EXPECT_EQ(Bytes(out.begin(), out.begin() + need), want);
      EXPECT_EQ(out[need], kGuard);
      for (DWORD s = c.stripe + 1; s < whole.stripes.size(); ++s) {
        int r = Encode(c.page, s * l0, l0, s, out, (DWORD)out.size());
        ASSERT_GT(r, 0);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + r), whole.stripes[s]) << "stripe " << s;
      }
    }
  }
}

TEST(JbigEncode, SizeQueryWithoutBuffer) {
  Page page = RandomPage(8, 10, 0.5, 21);
  CodedPage whole = EncodePage(page, 10);
  ASSERT_EQ(whole.error, "");
  EXPECT_EQ(JbigEncode(page.Row(0), NULL, 10 * page.rowBytes, 0, page.rowBytes, 0, FALSE, FALSE, 8),
            -(int)whole.stripes[0].size());
}

TEST_F(JbigOracle, OverflowAndRedoInTheMiddleOfAPage) {
  Page page = TextPage(64, 400, 200, 22);
  const DWORD l0 = 40;
  CodedPage ample = EncodePage(page, l0);
  ASSERT_EQ(ample.error, "");
  // Stripes 3 and 7 are first offered a single byte, stripe 5 half of what it needs.
  CodedPage redone = EncodePage(page, l0, [&](DWORD s) -> DWORD {
    if (s == 3 || s == 7) {
      return 1;
    }
    return s == 5 ? (DWORD)ample.stripes[5].size() / 2 : AmpleCapacity(l0 * page.rowBytes);
  });
  ASSERT_EQ(redone.error, "");
  EXPECT_EQ(redone.rollbacks, 3);
  EXPECT_EQ(redone.stripes, ample.stripes);
  EXPECT_EQ(OracleMismatch(MakeBie(page.Width(), page.height, l0, redone.stripes), page), "");
}

// Calls the coder refuses return 0 and leave the page's state alone.
TEST(JbigEncode, RefusedCallsChangeNothing) {
  Page page = RandomPage(16, 40, 0.3, 23);
  CodedPage whole = EncodePage(page, 20);
  ASSERT_EQ(whole.error, "");
  Bytes out(AmpleCapacity(20 * page.rowBytes));
  struct Case {
    const char* name;
    std::function<int()> call;
  };
  const BYTE* rows = page.Row(20);
  BYTE* o = out.data();
  const DWORD cap = (DWORD)out.size(), bytes = 20 * 16;
  const Case cases[] = {
      {"row size 0", [&] { return JbigEncode(rows, o, bytes, cap, 0, 1, FALSE, FALSE, 8); }},
      {"row size not whole words", [&] { return JbigEncode(rows, o, bytes, cap, 10, 1, FALSE, FALSE, 8); }},
      {"row size above the limit", [&] { return JbigEncode(rows, o, bytes, cap, 3844, 1, FALSE, FALSE, 8); }},
      {"partial row", [&] { return JbigEncode(rows, o, bytes - 4, cap, 16, 1, FALSE, FALSE, 8); }},
      {"no rows", [&] { return JbigEncode(NULL, o, bytes, cap, 16, 1, FALSE, FALSE, 8); }},
      {"no buffer", [&] { return JbigEncode(rows, NULL, bytes, cap, 16, 1, FALSE, FALSE, 8); }},
      {"two-line template", [&] { return JbigEncode(rows, o, bytes, cap, 16, 1, TRUE, FALSE, 8); }},
      {"default AT", [&] { return JbigEncode(rows, o, bytes, cap, 16, 1, FALSE, TRUE, 8); }},
      {"tx 0", [&] { return JbigEncode(rows, o, bytes, cap, 16, 1, FALSE, FALSE, 0); }},
      {"tx 2", [&] { return JbigEncode(rows, o, bytes, cap, 16, 1, FALSE, FALSE, 2); }},
      {"tx 17", [&] { return JbigEncode(rows, o, bytes, cap, 16, 1, FALSE, FALSE, 17); }},
      {"worker tx 2", [&] { return JbigEncodeStripe(rows, o, bytes, cap, 16, 2, TRUE); }},
      {"worker row size 6", [&] { return JbigEncodeStripe(rows, o, bytes, cap, 6, 8, TRUE); }},
  };
  ASSERT_GT(Encode(page, 0, 20, 0, out, cap), 0);
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), 0) << c.name;
  }
  int r = Encode(page, 20, 20, 1, out, cap);
  ASSERT_GT(r, 0);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + r), whole.stripes[1]);
}

// --- Property: rollbacks give exactly the bytes of an uninterrupted run ---

Page RandomKindOfPage(Rng& rng) {
  DWORD rowBytes = 4 * (1 + rng.Below(16));
  DWORD height = 1 + rng.Below(120);
  ULONGLONG seed = rng.Next();
  switch (rng.Below(5)) {
    case 0:
      return RandomPage(rowBytes, height, rng.Unit(), seed);
    case 1:
      return RandomPage(rowBytes, height, rng.Below(2) ? 0.02 : 0.98, seed);
    case 2:
      return RepeatedLinesPage(rowBytes, height, seed);
    case 3:
      return TextPage(rowBytes, height, 150, seed);
    default:
      return CheckerPage(rowBytes, height, 1 + rng.Below(5));
  }
}

TEST_F(JbigOracle, RandomCapacitiesGiveTheBytesOfAmpleRoom) {
  Rng rng(0x5EED);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    Page page = RandomKindOfPage(rng);
    DWORD l0 = 1 + rng.Below(page.height + 5);
    CodedPage ample = EncodePage(page, l0);
    ASSERT_EQ(ample.error, "");
    ASSERT_EQ(PageFramingFault(ample), "");
    std::vector<DWORD> offers;
    for (const Bytes& s : ample.stripes) {
      DWORD need = (DWORD)s.size();
      offers.push_back(rng.Below(3) == 0 ? need + rng.Below(4) : rng.Below(need + 1));
    }
    CodedPage tight = EncodePage(page, l0, [&](DWORD s) { return offers[s]; });
    ASSERT_EQ(tight.error, "");
    EXPECT_EQ(tight.stripes, ample.stripes);
    if (round % 3 == 0) {
      EXPECT_EQ(OracleMismatch(MakeBie(page.Width(), page.height, l0, ample.stripes), page), "");
    }
  }
}

}  // namespace
