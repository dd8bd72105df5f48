// The resource library rv442rc: its table read directly, and its strings and pictures as
// the platform serves them from the library installed on a machine.
#include <gtest/gtest.h>
#include <win/windows.h>
#include <winplat/machine/paths.h>
#include <winplat/modules/rcdata.h>
#include <winplat/modules/resources.h>
#include <winplat/text/text.h>

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "library_strings.h"
#include "machine_fixture.h"

namespace {

using rctest::kLibraryStrings;

constexpr uint16_t kRtBitmap = 2, kRtIcon = 3, kRtString = 6, kRtGroupIcon = 14;

uint16_t Word(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Dword(const unsigned char* p) { return Word(p) | uint32_t(Word(p + 2)) << 16; }

// The library's table, from the built file.
class LibraryTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    handle_ = dlopen(RV442RC_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(handle_) << dlerror();
    auto proc = reinterpret_cast<RvModuleResourcesProc>(dlsym(handle_, RV_RESOURCE_SYMBOL));
    ASSERT_TRUE(proc);
    table_ = proc();
  }
  static void TearDownTestSuite() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(table_);
    ASSERT_EQ(table_->version, winplat::rc::kTableVersion);
  }

  static const winplat::rc::ResourceEntry* Entry(uint16_t type, uint16_t id) {
    for (uint32_t i = 0; i < table_->count; ++i) {
      const auto& e = table_->entries[i];
      if (e.typeId == type && !e.typeName && e.nameId == id && !e.name) return &e;
    }
    return nullptr;
  }

  // The strings of every block: id to text.
  static std::map<uint16_t, std::u16string> Strings() {
    std::map<uint16_t, std::u16string> strings;
    for (uint32_t i = 0; i < table_->count; ++i) {
      const auto& e = table_->entries[i];
      if (e.typeId != kRtString) continue;
      size_t pos = 0;
      for (unsigned k = 0; k < 16; ++k) {
        EXPECT_LE(pos + 2, e.size);
        if (pos + 2 > e.size) break;
        uint16_t n = Word(e.data + pos);
        EXPECT_LE(pos + 2 + n * 2u, e.size);
        if (pos + 2 + n * 2u > e.size) break;
        if (n) {
          std::u16string s(n, u'\0');
          std::memcpy(s.data(), e.data + pos + 2, n * 2u);
          strings[static_cast<uint16_t>((e.nameId - 1) * 16 + k)] = s;
        }
        pos += 2 + n * 2u;
      }
      EXPECT_EQ(pos, e.size) << "block " << e.nameId;
    }
    return strings;
  }

  static void* handle_;
  static const winplat::rc::ResourceTable* table_;
};
void* LibraryTable::handle_ = nullptr;
const winplat::rc::ResourceTable* LibraryTable::table_ = nullptr;

TEST_F(LibraryTable, EveryResourceIsChinese) {
  ASSERT_GT(table_->count, 0u);
  for (uint32_t i = 0; i < table_->count; ++i) EXPECT_EQ(table_->entries[i].language, 2052) << i;
}

TEST_F(LibraryTable, HoldsExactlyTheStringsOfItsTable) {
  auto strings = Strings();
  EXPECT_EQ(strings.size(), 131u);
  std::set<uint16_t> ids;
  for (const auto& s : kLibraryStrings) {
    ids.insert(s.id);
    auto it = strings.find(s.id);
    ASSERT_NE(it, strings.end()) << s.id;
    EXPECT_EQ(it->second, s.text) << s.id;
  }
  for (const auto& [id, text] : strings) EXPECT_TRUE(ids.count(id)) << "unexpected string " << id;
}

// The collate pictures decoded to RGB.
struct Picture {
  int32_t width = 0, height = 0;
  uint16_t bits = 0;
  uint32_t colorsUsed = 0;
  std::vector<uint32_t> pixels;  // top-down, 0xRRGGBB
  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

Picture Decode(const winplat::rc::ResourceEntry& e) {
  Picture p;
  const unsigned char* d = e.data;
  EXPECT_GE(e.size, 40u);
  EXPECT_EQ(Dword(d), 40u);
  p.width = static_cast<int32_t>(Dword(d + 4));
  p.height = static_cast<int32_t>(Dword(d + 8));
  EXPECT_EQ(Word(d + 12), 1);  // planes
  p.bits = Word(d + 14);
  EXPECT_EQ(Dword(d + 16), 0u);  // BI_RGB
  p.colorsUsed = Dword(d + 32);
  const uint32_t colors = p.colorsUsed ? p.colorsUsed : 1u << p.bits;
  const uint32_t stride = (uint32_t(p.width) * p.bits + 31) / 32 * 4;
  EXPECT_EQ(e.size, 40 + colors * 4 + stride * uint32_t(p.height));
  if (p.bits != 4 || e.size != 40 + colors * 4 + stride * uint32_t(p.height)) return p;
  const unsigned char* palette = d + 40;
  const unsigned char* bits = palette + colors * 4;
  for (int y = 0; y < p.height; ++y) {
    const unsigned char* row = bits + size_t(p.height - 1 - y) * stride;  // bottom-up
    for (int x = 0; x < p.width; ++x) {
      unsigned index = x % 2 ? row[x / 2] & 0xF : row[x / 2] >> 4;
      const unsigned char* q = palette + 4 * index;
      p.pixels.push_back(uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0]);
    }
  }
  return p;
}

TEST_F(LibraryTable, BitmapsHaveTheirSizesAndDepths) {
  struct Case {
    uint16_t id;
    int32_t width, height;
    uint16_t bits;
  } cases[] = {{4001, 103, 38, 4}, {4010, 103, 38, 4}, {4003, 103, 38, 4}, {4002, 111, 39, 4},
               {4005, 111, 39, 4}, {4004, 111, 39, 4}, {4000, 255, 190, 8}};
  for (const auto& c : cases) {
    const auto* e = Entry(kRtBitmap, c.id);
    ASSERT_TRUE(e) << c.id;
    Picture p = Decode(*e);
    EXPECT_EQ(p.width, c.width) << c.id;
    EXPECT_EQ(p.height, c.height) << c.id;
    EXPECT_EQ(p.bits, c.bits) << c.id;
  }
}

// Drawing as the Basic page does: the mask ANDed onto the background, then the picture XORed.
TEST_F(LibraryTable, MaskThenPictureKeepsTheBackgroundAroundTheStacks) {
  constexpr uint32_t kGrey = 0xC0C0C0;
  struct Case {
    uint16_t picture, mask;
  } cases[] = {{4001, 4003}, {4010, 4003}, {4002, 4004}, {4005, 4004}};
  for (const auto& c : cases) {
    Picture picture = Decode(*Entry(kRtBitmap, c.picture));
    Picture mask = Decode(*Entry(kRtBitmap, c.mask));
    ASSERT_EQ(picture.width, mask.width);
    ASSERT_EQ(picture.height, mask.height);
    ASSERT_FALSE(picture.pixels.empty());
    int inside = 0, white = 0, other = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        uint32_t m = mask.At(x, y), pic = picture.At(x, y);
        ASSERT_TRUE(m == 0 || m == 0xFFFFFF) << c.mask << " at " << x << "," << y;
        uint32_t shown = (kGrey & m) ^ pic;
        if (m == 0xFFFFFF) {
          ASSERT_EQ(shown, kGrey) << c.picture << " at " << x << "," << y;
        } else {
          ASSERT_EQ(shown, pic);
          ++inside;
          (pic == 0xFFFFFF ? white : other) += 1;
        }
      }
    }
    const int area = picture.width * picture.height;
    EXPECT_GT(inside, area / 3) << c.picture;
    EXPECT_LT(inside, area) << c.picture;
    EXPECT_GT(white, inside / 2) << c.picture << ": white sheets";
    EXPECT_GT(other, 0) << c.picture << ": outlines and numbers";
  }
  // The two orders are different drawings over one mask.
  EXPECT_NE(Decode(*Entry(kRtBitmap, 4001)).pixels, Decode(*Entry(kRtBitmap, 4010)).pixels);
  EXPECT_NE(Decode(*Entry(kRtBitmap, 4002)).pixels, Decode(*Entry(kRtBitmap, 4005)).pixels);
}

TEST_F(LibraryTable, IconGroupsHoldOneImageEach) {
  const std::pair<uint16_t, uint16_t> groups[] = {{3002, 1}, {3003, 2}, {3004, 3}, {3012, 4}, {3006, 5}, {3008, 6},
                                                  {3007, 7}, {3005, 8}, {3009, 9}, {3010, 10}, {3011, 11}};
  for (auto [group, image] : groups) {
    const auto* g = Entry(kRtGroupIcon, group);
    ASSERT_TRUE(g) << group;
    ASSERT_EQ(g->size, 6u + 14);
    EXPECT_EQ(Word(g->data + 4), 1) << group;
    EXPECT_EQ(g->data[6], 32);
    EXPECT_EQ(g->data[7], 32);
    EXPECT_EQ(g->data[8], 16);
    EXPECT_EQ(Word(g->data + 6 + 6), 4);
    EXPECT_EQ(Word(g->data + 6 + 12), image) << group;
    const auto* i = Entry(kRtIcon, image);
    ASSERT_TRUE(i) << image;
    EXPECT_EQ(Dword(g->data + 6 + 8), i->size);
    EXPECT_EQ(Dword(i->data + 4), 32u);
    EXPECT_EQ(Dword(i->data + 8), 64u) << "XOR picture and AND mask";
    EXPECT_EQ(Word(i->data + 14), 4);
  }
}

// The library installed where the drivers look for it.
class InstalledLibrary : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    WCHAR system[MAX_PATH];
    UINT n = GetSystemDirectoryW(system, MAX_PATH);
    ASSERT_GT(n, 0u);
    path_ = std::u16string(system, n) + u"\\spool\\drivers\\w32x86\\3\\RV442rc.dll";
    auto host = winplat::ResolveWinPath(path_);
    ASSERT_TRUE(host);
    std::filesystem::create_directories(host->host.parent_path());
    std::filesystem::copy_file(RV442RC_LIBRARY, host->host, std::filesystem::copy_options::overwrite_existing);
    host_ = host->host;
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    rvtest::MachineTest::TearDown();
  }
  HMODULE Load() {
    module_ = LoadLibraryW(path_.c_str());
    EXPECT_TRUE(module_) << winplat::ToUtf8(path_) << " error " << GetLastError();
    return module_;
  }

  std::u16string path_;
  std::filesystem::path host_;
  HMODULE module_ = nullptr;
};

TEST_F(InstalledLibrary, LoadStringReturnsEveryText) {
  HMODULE module = Load();
  ASSERT_TRUE(module);
  for (const auto& s : kLibraryStrings) {
    WCHAR buffer[256];
    int n = LoadStringW(module, s.id, buffer, 256);
    EXPECT_EQ(std::u16string(buffer, std::max(n, 0)), s.text) << s.id;
    EXPECT_EQ(buffer[std::max(n, 0)], 0) << s.id;
  }
}

TEST_F(InstalledLibrary, IdsInTheGapsReturnNothing) {
  HMODULE module = Load();
  ASSERT_TRUE(module);
  std::set<UINT> present;
  for (const auto& s : kLibraryStrings) present.insert(s.id);
  int gaps = 0;
  for (UINT id = 990; id <= 2040; ++id) {
    if (present.count(id)) continue;
    WCHAR buffer[16] = {u'x'};
    EXPECT_EQ(LoadStringW(module, id, buffer, 16), 0) << id;
    EXPECT_EQ(buffer[0], 0) << id;
    ++gaps;
  }
  EXPECT_GT(gaps, 900);
}

TEST_F(InstalledLibrary, LoadStringCutsToTheBuffer) {
  HMODULE module = Load();
  ASSERT_TRUE(module);
  const std::u16string longest = u"您还没有安装双面打印单元，请先在<打印机属性->设备设置>页中选上双面打印单元。";
  ASSERT_EQ(longest.size(), 40u);
  for (int size : {1, 2, 10, 32, 40, 41, 64}) {
    std::vector<WCHAR> buffer(size + 1, u'#');
    int n = LoadStringW(module, 2013, buffer.data(), size);
    int expected = std::min(size - 1, 40);
    EXPECT_EQ(n, expected) << size;
    EXPECT_EQ(std::u16string(buffer.data(), expected), longest.substr(0, expected)) << size;
    EXPECT_EQ(buffer[expected], 0) << size;
    EXPECT_EQ(buffer[size], u'#') << size << ": nothing written past the buffer";
  }
}

TEST_F(InstalledLibrary, PlatformLookUpsAcceptThePictures) {
  HMODULE module = Load();
  ASSERT_TRUE(module);
  auto bitmap = winplat::FindBitmap(module, MAKEINTRESOURCEW(4010));
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->header.biWidth, 103);
  EXPECT_EQ(bitmap->header.biBitCount, 4);
  EXPECT_EQ(bitmap->colors.size(), 16u);
  auto photo = winplat::FindBitmap(module, MAKEINTRESOURCEW(4000));
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->colors.size(), 256u);
  auto icon = winplat::FindIconGroup(module, MAKEINTRESOURCEW(3012));
  ASSERT_TRUE(icon);
  ASSERT_EQ(icon->size(), 1u);
  EXPECT_EQ((*icon)[0].id, 4);
  EXPECT_EQ((*icon)[0].bitCount, 4);
}

TEST_F(InstalledLibrary, MissingLibraryFailsToLoad) {
  std::filesystem::remove(host_);
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(path_.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(GetModuleHandleW(u"RV442rc.dll"), nullptr) << "nothing is left loaded";
}

}  // namespace
