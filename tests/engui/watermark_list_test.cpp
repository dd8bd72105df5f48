// The watermark and overlay list file: what is written for a list, what the reader makes of
// every field and count, and what survives being written and read again.
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

#include "background_fixture.h"

using namespace enguitest;

namespace {

// "W1", "W2", ...: the names of numbered items.
std::string ItemName(int n) {
  std::string name = "W";
  name += std::to_string(n);
  return name;
}

class WatermarkListFile : public BackgroundTest {
 protected:
  static WATERMARK Item(const char16_t* name, const char16_t* text, WORD grey = 40, const char16_t* face = u"Arial") {
    WATERMARK w{};
    CopyStringZeroFill(w.Name, name, WATERMARK_CHARS);
    CopyStringZeroFill(w.Text, text, WATERMARK_CHARS);
    CopyStringZeroFill(w.FaceName, face, WATERMARK_CHARS);
    w.GreyPercent = grey;
    w.PointSize = 72;
    w.PositionKind = WATERMARK_AT_ANGLE;
    w.Angle = 45;
    return w;
  }
  // The items of the chain after item 0, in list order.
  static std::vector<WATERMARK> Chain() {
    std::vector<WATERMARK> items;
    for (int slot = WatermarkList[0].Next; slot > 0 && items.size() < WATERMARK_SLOTS; slot = WatermarkList[slot].Next)
      items.push_back(WatermarkList[slot]);
    return items;
  }
  static bool SameFields(const WATERMARK& a, const WATERMARK& b) {
    return std::u16string(a.Name) == b.Name && std::u16string(a.Text) == b.Text && std::u16string(a.FaceName) == b.FaceName &&
           a.GreyPercent == b.GreyPercent && a.PointSize == b.PointSize && a.Style == b.Style && a.X == b.X && a.Y == b.Y &&
           a.PositionKind == b.PositionKind && a.Angle == b.Angle && a.Spare2 == b.Spare2;
  }
};

TEST_F(WatermarkListFile, TheExampleIsWrittenAsTheGoldenFileAndConfigparserReadsIt) {
  LoadWatermarkList(state_.NoWatermarkName);
  ASSERT_EQ(WatermarkCount, 1);
  AddWatermarkItem(nullptr, &WatermarkList[0]);  // a copy of item 0 to be renamed below
  WATERMARK copy = Item(u"COPY", u"COPY");
  WatermarkList[1] = copy;
  WatermarkList[1].Used = 1;
  WatermarkList[1].Next = -1;
  WATERMARK draft = Item(u"草稿", u"草稿", 100, u"SimSun");
  AddWatermarkItem(nullptr, &draft);
  SaveWatermarkList();
  OVERLAY_ENTRY overlays[OVERLAY_SLOTS] = {};
  overlays[0].Used = 1;
  overlays[3] = {};
  CopyStringZeroFill(overlays[3].FullPath, u"C:\\Art\\logo.bmp", MAX_PATH);
  CopyStringZeroFill(overlays[3].Title, u"logo.bmp", OVERLAY_TITLE_CHARS);
  overlays[3].Used = 1;
  SaveOverlayList(overlays);

  const std::string golden =
      "[Watermarks]\r\nNumberOfItems=3\r\n"
      "[Item0]\r\nName=(none)\r\nWatermark=\r\n" +
      ItemSection(1, "COPY", "|0|COPY|40|Arial|72|0|0|0|0|3|45") +
      ItemSection(2, "\xb2\xdd\xb8\xe5", "|0|\xb2\xdd\xb8\xe5|100|SimSun|72|0|0|0|0|3|45") +
      "[OverlayItem1]\r\nName=logo.bmp\r\nFullPathName=C:\\Art\\logo.bmp\r\n"
      "[OverlayFiles]\r\nNumberOfItems=2\r\n";
  EXPECT_EQ(ListFileText(), golden);

  std::string command =
      "python3 -S -c \"import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1], encoding='gbk'); "
      "print(c['Watermarks']['NumberOfItems'], c['Item1']['Watermark'], c['Item2']['Name'], "
      "c['OverlayItem1']['FullPathName'], c['OverlayFiles']['NumberOfItems'])\" '" +
      Host(listFile_) + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  char line[512] = {};
  std::string out = fgets(line, sizeof line, pipe) ? line : "";
  int status = pclose(pipe);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) GTEST_SKIP() << "no python3";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "3 |0|COPY|40|Arial|72|0|0|0|0|3|45 草稿 C:\\Art\\logo.bmp 2\n");
}

TEST_F(WatermarkListFile, TheReaderKeepsEveryFieldWithinItsRange) {
  struct Case {
    const char16_t* value;
    const char16_t* text;
    const char16_t* face;
    WORD grey, size;
    INT x, y;
    WORD style, kind, angle;
  } cases[] = {
      {u"|0|COPY|40|Arial|72|0|0|0|0|3|45", u"COPY", u"Arial", 40, 72, 0, 0, 0, 3, 45},
      {u"|0|T|40|Arial|5|0|50|-50|1|3|400", u"T", u"Arial", 40, 12, 10, -10, 1, 3, 0},
      {u"|0|T|40|Arial|300|0|0|0|2|1|360", u"T", u"Arial", 40, 288, 0, 0, 2, 1, 360},
      // A grey outside the percentages is brought into them.
      {u"|0|T|150|Arial|72|0|0|0|0|3|45", u"T", u"Arial", 100, 72, 0, 0, 0, 3, 45},
      {u"|0|T|-5|Arial|72|0|0|0|0|3|45", u"T", u"Arial", 0, 72, 0, 0, 0, 3, 45},
      // An angle below zero is above 360 read unsigned.
      {u"|0|T|40|Arial|72|0|0|0|0|3|-1", u"T", u"Arial", 40, 72, 0, 0, 0, 3, 0},
      // Every field keeps its place: an empty text or face is an empty piece; missing fields
      // read as nothing.
      {u"|0||40||72|0|0|0|0|3|45", u"", u"", 40, 72, 0, 0, 0, 3, 45},
      {u"|0|Draft|60||12|0|0|0|0|0|0", u"Draft", u"", 60, 12, 0, 0, 0, 0, 0},
      {u"|0|Draft|60|", u"Draft", u"", 60, 12, 0, 0, 0, 0, 0},
      {u"0|T|40|Arial|72|0|0|0|1|3|30", u"T", u"Arial", 40, 72, 0, 0, 1, 3, 30},
      {u"", u"", u"", 0, 12, 0, 0, 0, 0, 0},
      // Line breaks of a text travel escaped.
      {u"|0|a%0D%0ab|40|Arial|72|0|0|0|0|3|45", u"a\r\nb", u"Arial", 40, 72, 0, 0, 0, 3, 45},
      // Bars and percent signs of a text travel escaped; other percent signs are kept.
      {u"|0|a%7Cb%25%7c|40|My%7CFace|72|0|0|0|0|3|45", u"a|b%|", u"My|Face", 40, 72, 0, 0, 0, 3, 45},
      {u"|0|100%|40|Arial|72|0|0|0|0|3|45", u"100%", u"Arial", 40, 72, 0, 0, 0, 3, 45},
      // Texts longer than their fields are cut to 31 characters.
      {u"|0|0123456789012345678901234567890123456789|40|Arial|72|0|0|0|0|3|45", u"0123456789012345678901234567890",
       u"Arial", 40, 72, 0, 0, 0, 3, 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(winplat::ToUtf8(c.value));
    WATERMARK w{};
    ParseWatermarkFields(c.value, &w);
    EXPECT_EQ(std::u16string(w.Text), c.text);
    EXPECT_EQ(std::u16string(w.FaceName), c.face);
    EXPECT_EQ(w.GreyPercent, c.grey);
    EXPECT_EQ(w.PointSize, c.size);
    EXPECT_EQ(w.X, c.x);
    EXPECT_EQ(w.Y, c.y);
    EXPECT_EQ(w.Style, c.style);
    EXPECT_EQ(w.PositionKind, c.kind);
    EXPECT_EQ(w.Angle, c.angle);
  }
}

TEST_F(WatermarkListFile, TheCountOfItemsStaysWithinTheTwentySlots) {
  std::string nineteen;
  for (int n = 1; n <= 25; ++n) nineteen += ItemSection(n, ItemName(n), "|0|T|40|Arial|72|0|0|0|0|3|45");
  struct Case {
    const char* count;  // null: no [Watermarks] section
    int items;          // besides item 0
  } cases[] = {{nullptr, 0}, {"0", 0}, {"3", 2}, {"20", 19}, {"25", 19}, {"65537", 19}, {"-4", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count ? c.count : "none");
    WriteListFile((c.count ? std::string("[Watermarks]\r\nNumberOfItems=") + c.count + "\r\n" : "") + nineteen);
    LoadWatermarkList(state_.NoWatermarkName);
    EXPECT_EQ(WatermarkCount, c.items + 1);
    auto chain = Chain();
    ASSERT_EQ(chain.size(), static_cast<size_t>(c.items));
    for (int i = 0; i < c.items; ++i) EXPECT_EQ(std::u16string(chain[static_cast<size_t>(i)].Name), winplat::FromUtf8(ItemName(i + 1)));
    // With every slot used an added item is dropped; the chain stays within the slots.
    if (c.items == 19) {
      WATERMARK extra = Item(u"extra", u"extra");
      AddWatermarkItem(nullptr, &extra);
      EXPECT_EQ(WatermarkCount, 20);
      EXPECT_EQ(Chain().size(), 19u);
    }
    SaveWatermarkList();
    EXPECT_EQ(GetPrivateProfileIntW(u"Watermarks", u"NumberOfItems", 0, listFile_), static_cast<UINT>(c.items + 1));
  }
}

TEST_F(WatermarkListFile, NamesTextsAndPathsSurviveWritingAndReading) {
  const WATERMARK items[] = {
      Item(u"Draft  ", u"Draft  "),   Item(u"  lead", u"x"),        Item(u"\"quoted\"", u"\"q\""),
      Item(u"'single'", u"'s'"),      Item(u"a|b", u"50% | off"),   Item(u"%7C", u"%7C literal", 60, u"My|Face"),
      Item(u"1234567890123456789012345678901", u"1234567890123456789012345678901"),
      // Empty fields keep the fields after them in place; line breaks travel escaped.
      Item(u"no text", u""),          Item(u"no face", u"x", 60, u""), Item(u"lines", u"a\r\nb\n", 80),
  };
  LoadWatermarkList(state_.NoWatermarkName);
  for (const auto& item : items) AddWatermarkItem(nullptr, &item);
  SaveWatermarkList();
  std::u16string longPath = u"C:\\" + std::u16string(240, u'd') + u"\\overlay.bmp";  // 255 characters
  OVERLAY_ENTRY overlays[OVERLAY_SLOTS] = {};
  overlays[0].Used = 1;
  const char16_t* titles[] = {u"overlay.bmp", u" spaced.bmp "};
  for (int i = 0; i < 2; ++i) {
    CopyStringZeroFill(overlays[i + 1].FullPath, i ? u"C:\\Art\\ spaced.bmp " : longPath.c_str(), MAX_PATH);
    CopyStringZeroFill(overlays[i + 1].Title, titles[i], OVERLAY_TITLE_CHARS);
    overlays[i + 1].Used = 1;
  }
  SaveOverlayList(overlays);

  memset(WatermarkList, 0, sizeof WatermarkList);
  LoadWatermarkList(state_.NoWatermarkName);
  auto chain = Chain();
  ASSERT_EQ(chain.size(), std::size(items));
  for (size_t i = 0; i < chain.size(); ++i) {
    SCOPED_TRACE(winplat::ToUtf8(items[i].Name));
    EXPECT_TRUE(SameFields(chain[i], items[i])) << winplat::ToUtf8(chain[i].Name) << " / " << winplat::ToUtf8(chain[i].Text);
  }
  LoadOverlayList(nullptr, &ui_);
  EXPECT_EQ(std::u16string(state_.OverlayList[1].FullPath), longPath);
  EXPECT_EQ(std::u16string(state_.OverlayList[2].FullPath), u"C:\\Art\\ spaced.bmp ");
  EXPECT_EQ(std::u16string(state_.OverlayList[2].Title), u" spaced.bmp ");
}

// Picked and left, an item without a face name comes back as it was, and so does the file.
TEST_F(WatermarkListFile, AnItemWithAnEmptyFieldIsWrittenBackUnchanged) {
  WriteListFile("[Watermarks]\r\nNumberOfItems=2\r\n" + ItemSection(1, "Draft", "|0|Draft|60|"));
  std::string written;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    LoadWatermarkList(state_.NoWatermarkName);
    auto chain = Chain();
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(std::u16string(chain[0].Text), u"Draft");
    EXPECT_EQ(chain[0].FaceName[0], 0);
    EXPECT_EQ(chain[0].PointSize, 12);
    SaveWatermarkList();
    WCHAR value[128] = {};
    GetPrivateProfileStringW(u"Item1", u"Watermark", u"", value, 128, listFile_);
    EXPECT_EQ(std::u16string(value), u"|0|Draft|60||12|0|0|0|0|0|0");
    if (round == 0) written = ListFileText();
    EXPECT_EQ(ListFileText(), written);
  }
}

// A name of blanks only reads as empty and would print nothing under a name the list cannot
// show; "(无)" would stand twice in the list. Such items are named after their text.
TEST_F(WatermarkListFile, ItemsThatWouldPassForNoWatermarkAreNamedAfterTheirText) {
  const std::string none = winplat::WideToAnsi(u"(无)");
  WriteListFile("[Watermarks]\r\nNumberOfItems=6\r\n" + ItemSection(1, "   ", "|0|Blank|40|Arial|72|0|0|0|0|3|45") +
                ItemSection(2, none, "|0|Twice|40|Arial|72|0|0|0|0|3|45") + ItemSection(3, "", "|0|   |40|Arial|72|0|0|0|0|3|45") +
                ItemSection(4, "\"  \"", "|0|Quoted|40|Arial|72|0|0|0|0|3|45") +
                ItemSection(5, "", "|0|Two%0ALines|40|Arial|72|0|0|0|0|3|45"));
  const std::vector<std::u16string> expected{u"Blank", u"Twice", u"Watermark", u"Quoted", u"Watermark"};
  auto names = [&] {
    std::vector<std::u16string> shown;
    for (const auto& item : Chain()) shown.push_back(item.Name);
    return shown;
  };
  LoadWatermarkList(state_.NoWatermarkName);
  EXPECT_EQ(names(), expected);
  // The names given are ones the file can hold: a save keeps every item.
  SaveWatermarkList();
  LoadWatermarkList(state_.NoWatermarkName);
  EXPECT_EQ(names(), expected);
}

// An editor may leave a bare CR inside a name, which the reader takes into the name but no
// save can write: such an item is named as a blank name is, so that removing another item
// and saving keeps it.
TEST_F(WatermarkListFile, ANameWithALineBreakFromAHandEditIsKeptByTheNextSave) {
  WriteListFile("[Watermarks]\r\nNumberOfItems=5\r\n" + ItemSection(1, "X", Watermark("X")) +
                ItemSection(2, "a\rb", "|0|Alpha|40|Arial|72|0|0|0|0|3|45") +
                ItemSection(3, "c\rd", "|0|Two%0DLines|40|Arial|72|0|0|0|0|3|45") + ItemSection(4, "Y", Watermark("Y")));
  auto names = [&] {
    std::vector<std::u16string> shown;
    for (const auto& item : Chain()) shown.push_back(item.Name);
    return shown;
  };
  LoadWatermarkList(state_.NoWatermarkName);
  ASSERT_EQ(names(), (std::vector<std::u16string>{u"X", u"Alpha", u"Watermark", u"Y"}));
  // The user removes X only.
  const int x = WatermarkList[0].Next;
  WatermarkList[0].Next = WatermarkList[x].Next;
  WatermarkList[x].Used = 0;
  SaveWatermarkList();
  EXPECT_EQ(GetPrivateProfileIntW(u"Watermarks", u"NumberOfItems", 0, listFile_), 4u);
  LoadWatermarkList(state_.NoWatermarkName);
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"Alpha", u"Watermark", u"Y"}));
  EXPECT_EQ(std::u16string(Chain()[1].Text), u"Two\rLines");
}

// A section that cannot be written is not counted: the reader never takes what an older save
// left in it for the item the user sees.
TEST_F(WatermarkListFile, ASectionThatCannotBeWrittenIsNotCounted) {
  WriteListFile(ListOf({"A", "B", "C"}));
  LoadWatermarkList(state_.NoWatermarkName);
  ASSERT_EQ(Chain().size(), 3u);
  // A name only a program can give: the editor refuses it, the file cannot hold it.
  CopyStringZeroFill(WatermarkList[1].Name, u"A\nA", WATERMARK_CHARS);
  SaveWatermarkList();
  LoadWatermarkList(state_.NoWatermarkName);
  std::vector<std::u16string> names;
  for (const auto& item : Chain()) names.push_back(item.Name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"B", u"C"}));
}

TEST_F(WatermarkListFile, OverlaySectionsAreReadUpToTheirCountAndOnlyWhenWhole) {
  WriteListFile(
      "[OverlayFiles]\r\nNumberOfItems=4\r\n"
      "[OverlayItem1]\r\nName=a.bmp\r\nFullPathName=C:\\a.bmp\r\n"
      "[OverlayItem2]\r\nName=\r\nFullPathName=C:\\b.bmp\r\n"
      "[OverlayItem3]\r\nName=c.bmp\r\nFullPathName=C:\\c.bmp\r\n"
      "[OverlayItem4]\r\nName=d.bmp\r\nFullPathName=C:\\d.bmp\r\n");
  LoadOverlayList(nullptr, &ui_);
  EXPECT_EQ(std::u16string(state_.OverlayList[0].Title), u"(无)");
  EXPECT_TRUE(state_.OverlayList[0].Used);
  EXPECT_TRUE(state_.OverlayList[1].Used);
  EXPECT_FALSE(state_.OverlayList[2].Used);  // no title
  EXPECT_TRUE(state_.OverlayList[3].Used);
  EXPECT_FALSE(state_.OverlayList[4].Used);  // beyond the count
  // Saving numbers the entries afresh.
  SaveOverlayList(state_.OverlayList);
  EXPECT_EQ(GetPrivateProfileIntW(u"OverlayFiles", u"NumberOfItems", 0, listFile_), 3u);
  WCHAR path[MAX_PATH] = {};
  GetPrivateProfileStringW(u"OverlayItem2", u"FullPathName", u"", path, MAX_PATH, listFile_);
  EXPECT_EQ(std::u16string(path), u"C:\\c.bmp");
}

}  // namespace
