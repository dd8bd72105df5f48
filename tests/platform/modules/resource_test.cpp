#include <winplat/machine/machine.h>
#include <winplat/modules/resources.h>
#include <winplat/text/text.h>

#include <cstring>

#include "module_fixture.h"
#include "testlib/resource_bytes.h"

namespace modtest {
namespace {

class ResourceTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    lib_ = LoadTestLib();
    ASSERT_TRUE(lib_);
  }
  void SetUiLanguage(LCID locale) {
    auto config = winplat::Machine();
    config.locale = locale;
    ASSERT_TRUE(winplat::WriteMachineIni(config, nullptr));
    winplat::ReloadMachine();
  }
  std::string Data(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language = 0) {
    HRSRC info = FindResourceExW(module, type, name, language);
    if (!info) return "error " + std::to_string(GetLastError());
    auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, info)));
    return std::string(bytes, SizeofResource(module, info));
  }
  HMODULE lib_ = nullptr;
};

TEST_F(ResourceTest, LoadStringCutsToTheBufferAndReturnsZeroForMissingIds) {
  struct Case {
    UINT id;
    int size;
    int result;
    const char16_t* text;
  } cases[] = {
      {1000, 64, 4, u"纸张大小"},
      {1003, 11, 10, u"ABCDEFGHIJ"},
      {1003, 10, 9, u"ABCDEFGHI"},
      {1003, 2, 1, u"A"},
      {1003, 1, 0, u""},
      {1002, 64, 0, u""},  // a gap in a block that exists
      {1008, 64, 0, u""},  // a block that does not exist
      {0, 64, 0, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id * 100 + c.size);
    WCHAR buffer[65];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(LoadStringW(lib_, c.id, buffer, c.size), c.result);
    EXPECT_EQ(std::u16string(buffer), c.text);
    EXPECT_EQ(buffer[c.size], u'#');
  }
  // Size 0: the buffer receives a pointer to the string itself.
  const WCHAR* direct = nullptr;
  EXPECT_EQ(LoadStringW(lib_, 1003, reinterpret_cast<LPWSTR>(&direct), 0), 10);
  ASSERT_TRUE(direct);
  EXPECT_EQ(std::u16string(direct, 10), u"ABCDEFGHIJ");
  EXPECT_EQ(LoadStringW(lib_, 1002, reinterpret_cast<LPWSTR>(&direct), 0), 0);
}

TEST_F(ResourceTest, LoadStringAConvertsAndNeverSplitsACharacter) {
  char buffer[16];
  EXPECT_EQ(LoadStringA(lib_, 1000, buffer, sizeof buffer), 8);
  EXPECT_STREQ(buffer, "\xD6\xBD\xD5\xC5\xB4\xF3\xD0\xA1");
  EXPECT_EQ(LoadStringA(lib_, 1000, buffer, 4), 2);
  EXPECT_STREQ(buffer, "\xD6\xBD");
  EXPECT_EQ(LoadStringA(lib_, 1002, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(ResourceTest, LanguageFallsBackFromExactToPrimaryNeutralEnglishAny) {
  struct Case {
    LCID ui;
    WORD id;
    const char* found;
  } cases[] = {
      {2052, 1, "zh"},      {1028, 1, "tw"},      {3076, 1, "zh"},       // exact, exact, primary
      {1031, 1, "neutral"}, {2052, 2, "en"},      {2052, 3, "fr"},       // neutral, English, any
      {1033, 4, "zh only"}, {1031, 4, "zh only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ui * 10 + c.id);
    SetUiLanguage(c.ui);
    EXPECT_EQ(Data(lib_, RT_RCDATA, MAKEINTRESOURCE(c.id)), c.found);
  }
  SetUiLanguage(1033);
  WCHAR buffer[32];
  EXPECT_EQ(LoadStringW(lib_, 1000, buffer, 32), 10);
  EXPECT_EQ(std::u16string(buffer), u"Paper size");
  SetUiLanguage(2052);
  EXPECT_EQ(LoadStringW(lib_, 20, buffer, 32), 12);  // only in English
  // An explicit language goes through the same steps.
  EXPECT_EQ(Data(lib_, RT_RCDATA, MAKEINTRESOURCE(1), 1033), "en");
  EXPECT_EQ(Data(lib_, RT_RCDATA, MAKEINTRESOURCE(3), 1033), "fr");
}

TEST_F(ResourceTest, NamesTypesAndErrors) {
  EXPECT_EQ(Data(lib_, u"blob", u"Payload"), "blob");
  EXPECT_EQ(Data(lib_, u"#256", u"#100"), "MZ");
  EXPECT_EQ(Data(lib_, MAKEINTRESOURCE(256), MAKEINTRESOURCE(100)), "MZ");
  HRSRC ansi = FindResourceA(lib_, "#100", MAKEINTRESOURCEA(256));
  EXPECT_TRUE(ansi);
  EXPECT_EQ(ansi, FindResourceW(lib_, MAKEINTRESOURCE(100), MAKEINTRESOURCE(256)));  // one handle per resource

  struct Case {
    HMODULE module;
    LPCWSTR type;
    LPCWSTR name;
    DWORD error;
  } cases[] = {
      {lib_, MAKEINTRESOURCE(99), MAKEINTRESOURCE(1), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {lib_, u"NOTYPE", MAKEINTRESOURCE(1), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {lib_, RT_RCDATA, MAKEINTRESOURCE(77), ERROR_RESOURCE_NAME_NOT_FOUND},
      {lib_, RT_RCDATA, u"#", ERROR_RESOURCE_NAME_NOT_FOUND},
      {lib_, RT_RCDATA, u"#99999", ERROR_RESOURCE_NAME_NOT_FOUND},
      {lib_, RT_RCDATA, u"", ERROR_RESOURCE_NAME_NOT_FOUND},
      {lib_, u"BLOB", MAKEINTRESOURCE(1), ERROR_RESOURCE_NAME_NOT_FOUND},
      {GetModuleHandleA("kernel32"), RT_RCDATA, MAKEINTRESOURCE(1), ERROR_RESOURCE_DATA_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(FindResourceW(c.module, c.name, c.type));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(ResourceTest, ProgramAndLibraryEachSeeTheirOwnTable) {
  WCHAR buffer[32];
  EXPECT_EQ(LoadStringW(nullptr, 1000, buffer, 32), 14);
  EXPECT_EQ(std::u16string(buffer), u"Program string");
  EXPECT_EQ(Data(nullptr, RT_RCDATA, MAKEINTRESOURCE(1)), "program");
  EXPECT_EQ(Data(GetModuleHandleW(nullptr), RT_RCDATA, MAKEINTRESOURCE(4)), "error 1814");
  EXPECT_EQ(Data(lib_, RT_RCDATA, MAKEINTRESOURCE(4)), "zh only");
}

TEST_F(ResourceTest, ResourceHandlesDieWithTheirModule) {
  HRSRC info = FindResourceW(lib_, MAKEINTRESOURCE(1), RT_RCDATA);
  HGLOBAL data = LoadResource(lib_, info);
  ASSERT_TRUE(LockResource(data));
  EXPECT_FALSE(FreeResource(data));
  EXPECT_TRUE(LockResource(data));
  // An HRSRC is no HGLOBAL and the other way round.
  EXPECT_FALSE(LockResource(info));
  EXPECT_EQ(SizeofResource(lib_, reinterpret_cast<HRSRC>(data)), 0u);

  ASSERT_TRUE(FreeLibrary(lib_));
  loaded_.clear();
  SetLastError(0);
  EXPECT_FALSE(LockResource(data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(SizeofResource(lib_, info), 0u);
  EXPECT_FALSE(LoadResource(lib_, info));
  EXPECT_EQ(LoadStringW(lib_, 1000, reinterpret_cast<LPWSTR>(&data), 0), 0);
}

TEST_F(ResourceTest, DialogsBitmapsAndIconsAreCheckedBeforeUse) {
  auto dialog = winplat::FindDialogTemplate(lib_, MAKEINTRESOURCEW(500));
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->extended);
  EXPECT_FALSE(winplat::FindDialogTemplate(lib_, MAKEINTRESOURCEW(501)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));

  auto bitmap = winplat::FindBitmap(lib_, MAKEINTRESOURCEW(4000));
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->header.biWidth, 4);
  EXPECT_EQ(bitmap->header.biBitCount, 1);
  EXPECT_EQ(bitmap->colors.size(), 2u);
  EXPECT_EQ(bitmap->colors[1].rgbBlue, 255);
  EXPECT_EQ(bitmap->stride, 4u);
  EXPECT_EQ(bitmap->bitsSize, 8u);
  EXPECT_EQ(bitmap->bits - bitmap->info, 48);
  EXPECT_FALSE(winplat::FindBitmap(lib_, MAKEINTRESOURCEW(4001)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));

  auto icons = winplat::FindIconGroup(lib_, MAKEINTRESOURCEW(1));
  ASSERT_TRUE(icons);
  ASSERT_EQ(icons->size(), 1u);
  EXPECT_EQ((*icons)[0].width, 16);
  EXPECT_EQ((*icons)[0].bitCount, 4);
  EXPECT_EQ((*icons)[0].bytes.size, Bitmap(16, 32, 4, 0).size());
  EXPECT_FALSE(winplat::FindIconGroup(lib_, MAKEINTRESOURCEW(2)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST(BitmapParse, DamagedHeadersAreRefused) {
  auto with = [](auto change) {
    Bytes b = Bitmap(8, 8, 8, 0);
    BITMAPINFOHEADER h;
    std::memcpy(&h, b.data(), sizeof h);
    change(h, b);
    std::memcpy(b.data(), &h, sizeof h);
    return b;
  };
  struct Case {
    const char* what;
    Bytes bytes;
    bool ok;
  } cases[] = {
      {"whole", Bitmap(8, 8, 8, 0), true},
      {"top-down", Bitmap(8, -8, 24, 0), true},
      {"short palette", Bitmap(8, 8, 8, 16), true},
      {"one byte short", Bitmap(8, 8, 8, 0, 40 + 1024 + 64 - 1), false},
      {"header only", Bitmap(8, 8, 8, 0, 39), false},
      {"palette too big", with([](BITMAPINFOHEADER& h, Bytes&) { h.biClrUsed = 257; }), false},
      {"zero width", with([](BITMAPINFOHEADER& h, Bytes&) { h.biWidth = 0; }), false},
      {"zero height", with([](BITMAPINFOHEADER& h, Bytes&) { h.biHeight = 0; }), false},
      {"huge", with([](BITMAPINFOHEADER& h, Bytes&) { h.biWidth = 0x7FFFFFFF; h.biHeight = 0x7FFFFFFF; }), false},
      {"odd depth", with([](BITMAPINFOHEADER& h, Bytes&) { h.biBitCount = 7; }), false},
      {"two planes", with([](BITMAPINFOHEADER& h, Bytes&) { h.biPlanes = 2; }), false},
      {"compressed", with([](BITMAPINFOHEADER& h, Bytes&) { h.biCompression = BI_RLE8; }), false},
      {"header size past the end", with([](BITMAPINFOHEADER& h, Bytes& b) { h.biSize = DWORD(b.size() + 1); }), false},
  };
  for (const auto& c : cases) {
    auto parsed = winplat::ParseBitmap(c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
    EXPECT_EQ(parsed.has_value(), c.ok) << c.what;
  }
}

TEST_F(ResourceTest, EnumeratesEachNameOnce) {
  struct Seen {
    std::vector<std::string> names;
    size_t stopAfter = 100;
  };
  auto collect = [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR p) -> BOOL {
    auto* seen = reinterpret_cast<Seen*>(p);
    seen->names.push_back(IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<ULONG_PTR>(name))
                                               : winplat::ToUtf8(winplat::WideView(name)));
    return seen->names.size() < seen->stopAfter;
  };
  Seen all;
  EXPECT_TRUE(EnumResourceNamesW(lib_, RT_RCDATA, collect, reinterpret_cast<LONG_PTR>(&all)));
  EXPECT_EQ(all.names, (std::vector<std::string>{"1", "2", "3", "4"}));
  Seen named;
  EXPECT_TRUE(EnumResourceNamesW(lib_, u"Blob", collect, reinterpret_cast<LONG_PTR>(&named)));
  EXPECT_EQ(named.names, std::vector<std::string>{"PAYLOAD"});
  Seen stopped;
  stopped.stopAfter = 2;
  EXPECT_FALSE(EnumResourceNamesW(lib_, RT_RCDATA, collect, reinterpret_cast<LONG_PTR>(&stopped)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_ENUM_USER_STOP));
  EXPECT_EQ(stopped.names.size(), 2u);
  EXPECT_FALSE(EnumResourceNamesW(lib_, MAKEINTRESOURCE(99), collect, reinterpret_cast<LONG_PTR>(&all)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));

  auto collectA = [](HMODULE, LPCSTR, LPSTR name, LONG_PTR p) -> BOOL {
    reinterpret_cast<std::vector<std::string>*>(p)->push_back(IS_INTRESOURCE(name) ? "#" : name);
    return TRUE;
  };
  std::vector<std::string> ansi;
  EXPECT_TRUE(EnumResourceNamesA(lib_, "BLOB", collectA, reinterpret_cast<LONG_PTR>(&ansi)));
  EXPECT_EQ(ansi, std::vector<std::string>{"PAYLOAD"});
}

}  // namespace
}  // namespace modtest
