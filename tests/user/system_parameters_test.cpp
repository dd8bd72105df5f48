// The non-client metrics: the record sizes each Windows version takes, and the message font
// of the machine's code page in both character sets.
#include "user_fixture.h"

#include <cstring>

#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

using namespace usertest;

namespace {

class SystemParameters : public UserTest {
 protected:
  // Writes the machine configuration with the new ANSI code page and reloads it, so later calls
  // see the change. The ASSERT stops the test if the write fails.
  void SetCodePage(UINT codePage) {
    auto config = winplat::Machine();
    config.ansiCodePage = codePage;
    std::string error;
    ASSERT_TRUE(winplat::WriteMachineIni(config, &error)) << error;
    winplat::ReloadMachine();
  }
};

TEST_F(SystemParameters, TheRecordSizeDecidesAndVistaTakesTheLongerOne) {
  struct Case {
    const char* os;
    UINT extra;
    BOOL ok;
  } cases[] = {{"xp", 0, TRUE}, {"xp", 4, FALSE}, {"vista", 4, TRUE}, {"vista", 0, TRUE}, {"xp", 8, FALSE}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.os) + " +" + std::to_string(c.extra));
    Recreate(c.os);
    // The buffer is 8 bytes longer than the record and filled with 0xAB, so any byte written past
    // the reported size would show.
    std::vector<BYTE> buffer(sizeof(NONCLIENTMETRICSW) + 8, 0xAB);
    UINT size = sizeof(NONCLIENTMETRICSW) + c.extra;
    // cbSize, the record's first field, is set to the same size passed as the call's parameter.
    std::memcpy(buffer.data(), &size, sizeof size);
    SetLastError(0);
    EXPECT_EQ(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, size, buffer.data(), 0), c.ok);
    if (!c.ok) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
      continue;
    }
    // Vista's padded border width is written too (0); nothing after the record.
    for (UINT i = sizeof(NONCLIENTMETRICSW); i < size; ++i) EXPECT_EQ(buffer[i], 0) << i;
    // The byte right after the accepted size still holds 0xAB.
    EXPECT_EQ(buffer[size], 0xAB);
  }
  // A zero size with no buffer also fails.
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, nullptr, 0));
}

TEST_F(SystemParameters, TheMessageFontIsThatOfTheCodePage) {
  struct Case {
    UINT codePage;
    const char* face;
    LONG height;
    BYTE charSet;
  } cases[] = {{936, "\u5B8B\u4F53", -12, GB2312_CHARSET}, {1252, "Tahoma", -11, ANSI_CHARSET}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    SetCodePage(c.codePage);
    NONCLIENTMETRICSW w = {};
    w.cbSize = sizeof w;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof w, &w, 0));
    EXPECT_EQ(winplat::ToUtf8(w.lfMessageFont.lfFaceName), c.face);
    EXPECT_EQ(w.lfMessageFont.lfHeight, c.height);
    EXPECT_EQ(w.lfMessageFont.lfCharSet, c.charSet);
    EXPECT_EQ(w.lfCaptionFont.lfWeight, FW_BOLD);
    // The caption height in the record is one less than SM_CYCAPTION.
    EXPECT_EQ(w.iCaptionHeight + 1, GetSystemMetrics(SM_CYCAPTION));
    NONCLIENTMETRICSA a = {};
    a.cbSize = sizeof a;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof a, &a, 0));
    // The ANSI face is converted back to wide text before it is compared with the expected face.
    EXPECT_EQ(winplat::ToUtf8(winplat::AnsiToWide(a.lfMessageFont.lfFaceName)), c.face);
    EXPECT_EQ(a.lfMessageFont.lfHeight, c.height);
    EXPECT_EQ(a.iScrollWidth, w.iScrollWidth);
  }
}

}  // namespace
