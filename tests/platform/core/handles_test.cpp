#include <winplat/text/codepage.h>
#include <winplat/machine/handles.h>
#include <winplat/text/text.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

struct Thing : winplat::HandleObject {
  winplat::HandleKind Kind() const override { return winplat::HandleKind::Event; }
};

TEST(HandleTable, StaleWrongKindAndUnknownHandlesFailWithInvalidHandle) {
  auto h = winplat::AddHandle<HANDLE>(std::make_shared<Thing>());
  EXPECT_LT(winplat::HandleId(h), 0x80000000u);
  EXPECT_TRUE(winplat::LookupHandle<Thing>(h, winplat::HandleKind::Event));

  SetLastError(0);
  EXPECT_FALSE(winplat::LookupHandle<Thing>(h, winplat::HandleKind::File));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  ASSERT_TRUE(winplat::HandleTable::Instance().Remove(winplat::HandleId(h), winplat::HandleKind::Event));
  SetLastError(0);
  EXPECT_FALSE(winplat::LookupHandle<Thing>(h, winplat::HandleKind::Event));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The id of a closed handle is not handed out again.
  auto next = winplat::AddHandle<HANDLE>(std::make_shared<Thing>());
  EXPECT_NE(next, h);
  EXPECT_FALSE(winplat::LookupHandle<Thing>(INVALID_HANDLE_VALUE, winplat::HandleKind::Event));
  EXPECT_FALSE(winplat::LookupHandle<Thing>(nullptr, winplat::HandleKind::Event));
}

TEST(LastError, IsKeptPerThread) {
  SetLastError(5);
  std::thread([] {
    EXPECT_EQ(GetLastError(), 0u);
    SetLastError(87);
  }).join();
  EXPECT_EQ(GetLastError(), 5u);
}

TEST(Text, Utf8RoundTripsSurrogatesAndFoldsCase) {
  std::u16string s = u"A\u00e9\u4e2d\U0001F600z";
  EXPECT_EQ(winplat::FromUtf8(winplat::ToUtf8(s)), s);
  EXPECT_TRUE(winplat::EqualsNoCase(u"Program Files\u00e9", u"PROGRAM FILES\u00c9"));
  EXPECT_FALSE(winplat::EqualsNoCase(u"abc", u"abd"));
  EXPECT_EQ(winplat::FromUtf8("\xff"), u"\uFFFD");
}

TEST(CodePage, GbkRoundTripAndUnmappable) {
  const std::u16string text = u"\u6253\u5370\u673a RV4400 \u20ac";  // "打印机 RV4400 €"
  std::string gbk = winplat::EncodeText(936, text);
  EXPECT_EQ(gbk, "\xb4\xf2\xd3\xa1\xbb\xfa RV4400 \x80");
  EXPECT_EQ(*winplat::DecodeBytes(936, gbk, true), text);
  bool usedDefault = false;
  EXPECT_EQ(winplat::EncodeText(1252, u"\u4e2d\u00e9", '?', &usedDefault), "?\xe9");
  EXPECT_TRUE(usedDefault);
  EXPECT_FALSE(winplat::DecodeBytes(936, "\xb4", true));  // a lead byte with no trail
  EXPECT_EQ(*winplat::DecodeBytes(936, "\xb4", false), u"?");
  EXPECT_TRUE(winplat::IsLeadByte(936, 0xB4));
  EXPECT_FALSE(winplat::IsLeadByte(1252, 0xB4));
}

}  // namespace
