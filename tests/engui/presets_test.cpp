// Presets: the store in the printer's data, the factory preset, whole records only, the
// refusals, store failures, and presets chosen on one page reaching the others.
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

#include <cstring>

#include "sheet_fixture.h"

using namespace enguitest;
using win::test::Robot;

namespace {

// Every preset is a value under this printer data key, named after the preset. Stored, Put and the
// sheet tests all read or write this key.
const WCHAR kKey[] = u"\\HPresetRoot\\CurrentSetting";

// SetUp builds the preset list into state_ from ui_, and TearDown frees it. A test that writes new
// values must run FreePresetList and then InitPresetList to see them, because the list is read
// only when it is built.
class Presets : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // InitPresetList reports success as 1. Every later test relies on the list that this call
    // builds.
    ASSERT_EQ(InitPresetList(&ui_), 1);
  }
  void TearDown() override {
    // The list is freed before the base fixture tears down, which reverses the order of SetUp.
    FreePresetList(&state_);
    CoreTest::TearDown();
  }
  // The stored bytes of a value; empty when there is none.
  std::vector<BYTE> Stored(LPCWSTR name) {
    DWORD type = 0, needed = 0;
    // With a null buffer and a size of 0, this call only reports the value's size in needed. Its
    // result is ignored.
    GetPrinterDataExW(printer_, const_cast<LPWSTR>(kKey), const_cast<LPWSTR>(name), &type, nullptr, 0, &needed);
    std::vector<BYTE> data(needed);
    // A value that has zero bytes and a read that fails both give an empty vector, so an empty
    // result does not tell "missing" from "empty".
    if (!needed || GetPrinterDataExW(printer_, const_cast<LPWSTR>(kKey), const_cast<LPWSTR>(name), &type, data.data(), needed,
                                     &needed) != ERROR_SUCCESS)
      return {};
    return data;
  }
  // Put writes through a second handle opened with PRINTER_ALL_ACCESS and leaves printer_ as it
  // is. It returns false without writing if the printer cannot be opened.
  bool Put(LPCWSTR name, DWORD type, const void* data, DWORD size) {
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &admin, &all)) return false;
    // SetPrinterDataExW takes a non-const byte pointer, so the const is cast away. The data is
    // only read.
    DWORD r = SetPrinterDataExW(admin, kKey, name, type, static_cast<LPBYTE>(const_cast<void*>(data)), size);
    // The handle is closed whatever the write returned.
    ClosePrinter(admin);
    return r == ERROR_SUCCESS;
  }
};

TEST_F(Presets, TheFactoryPresetIsWrittenAndListedAlone) {
  std::u16string factory = ResourceString(1235);
  std::vector<BYTE> stored = Stored(reinterpret_cast<LPCWSTR>(factory.c_str()));
  // A stored preset is exactly one DRIVER_DEVMODE. The comparison below relies on this size.
  ASSERT_EQ(stored.size(), sizeof(DRIVER_DEVMODE));
  DRIVER_DEVMODE expected = ui_.UiWorkDevMode;
  // The expected record is the working device mode with factory defaults laid over it, so it must
  // match the stored bytes exactly.
  SetFactoryDefaults(&expected);
  EXPECT_EQ(memcmp(stored.data(), &expected, sizeof expected), 0);
  PPRESET_STATE p = state_.Presets;
  // With nothing else in the key, the list holds only the factory entry.
  ASSERT_EQ(p->Count, 1);
  EXPECT_EQ(std::u16string(p->Names[0]), factory);
  // The default device mode carries the factory name: chosen, and not to be deleted.
  EXPECT_EQ(std::u16string(p->ComboText), factory);
  // The factory entry is selected, so the button shows caption 1236 and stays disabled.
  EXPECT_EQ(std::u16string(p->ButtonText), ResourceString(1236));
  EXPECT_FALSE(p->ButtonEnabled);
  EXPECT_EQ(p->Selection, 0);
}

TEST_F(Presets, APresetGoesThroughThePrinterDataByteForByte) {
  // The changes touch both the public part and the private part, so the byte comparison covers
  // both halves of the record.
  Public().dmOrientation = DMORIENT_LANDSCAPE;
  Public().dmCopies = 7;
  Private().PagesPerSheet = 4;
  Private().Density = 3;
  CopyStringZeroFill(Private().PresetName, u"Mine", PRESET_NAME_CHARS);
  // The snapshot is taken after the name is set, so PresetName is part of the expected bytes.
  DRIVER_DEVMODE saved = ui_.UiWorkDevMode;
  ASSERT_TRUE(SavePreset(&ui_, u"Mine"));
  std::vector<BYTE> stored = Stored(u"Mine");
  ASSERT_EQ(stored.size(), sizeof saved);
  EXPECT_EQ(memcmp(stored.data(), &saved, sizeof saved), 0);
  // The device mode is reset to the defaults first. If the load did nothing, the memcmp below
  // would fail.
  SetDefaultDevmode(&ui_.UiWorkDevMode, u"Hadrel RV4400");
  ASSERT_TRUE(LoadPreset(&ui_, u"Mine"));
  EXPECT_EQ(memcmp(&ui_.UiWorkDevMode, &saved, sizeof saved), 0);
  ASSERT_TRUE(DeletePreset(&ui_, u"Mine"));
  EXPECT_TRUE(Stored(u"Mine").empty());
  // A second delete of the same name finds no value and returns false.
  EXPECT_FALSE(DeletePreset(&ui_, u"Mine"));
}

TEST_F(Presets, OnlyAWholeRecordOfThisDriverIsLoaded) {
  DRIVER_DEVMODE good = ui_.UiWorkDevMode;
  // Copies of 9 differ from the default, so a later dmCopies of 9 proves that this record was
  // loaded.
  good.dmPublic.dmCopies = 9;
  DRIVER_DEVMODE foreign = good;
  // The XOR flips bits of the driver signature and leaves the size and type whole.
  foreign.dmPrivate.Signature ^= 0x5A5A;
  DRIVER_DEVMODE shortPrivate = good;
  // The public part now declares a private part of 32 bytes, which is not this driver's size.
  shortPrivate.dmPublic.dmDriverExtra = 32;
  DRIVER_DEVMODE badPaper = good;
  // The record is whole, but its paper id is one the printer does not have.
  badPaper.dmPublic.dmPaperSize = 9999;
  struct Case {
    const char* name;
    DWORD type;
    const void* data;
    DWORD size;
    bool loaded;
  } cases[] = {
      {"whole", REG_BINARY, &good, sizeof good, true},
      {"short", REG_BINARY, &good, 220, false},
      {"nearly whole", REG_BINARY, &good, sizeof good - 8, false},
      {"foreign signature", REG_BINARY, &foreign, sizeof foreign, false},
      {"other private size", REG_BINARY, &shortPrivate, sizeof shortPrivate, false},
      {"not binary", REG_SZ, &good, sizeof good, false},
      {"missing", REG_BINARY, nullptr, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's name also serves as the value name in the store.
    std::u16string name = winplat::FromUtf8(c.name);
    // The "missing" case writes nothing, so LoadPreset looks up a value that does not exist.
    if (c.data) {
      ASSERT_TRUE(Put(reinterpret_cast<LPCWSTR>(name.c_str()), c.type, c.data, c.size));
    }
    // Each case starts from the defaults. The snapshot lets a refused load be checked as leaving
    // every byte of the working device mode untouched.
    SetDefaultDevmode(&ui_.UiWorkDevMode, u"Hadrel RV4400");
    DRIVER_DEVMODE before = ui_.UiWorkDevMode;
    // LoadPreset returns a Windows BOOL, so the test compares it with TRUE or FALSE and not with
    // bool.
    EXPECT_EQ(LoadPreset(&ui_, reinterpret_cast<LPCWSTR>(name.c_str())), c.loaded ? TRUE : FALSE);
    if (c.loaded) {
      EXPECT_EQ(Public().dmCopies, 9);
    } else {
      EXPECT_EQ(memcmp(&before, &ui_.UiWorkDevMode, sizeof before), 0);
    }
  }
  // A whole record whose paper the printer does not know is taken with its paper checked.
  ASSERT_TRUE(Put(u"paper", REG_BINARY, &badPaper, sizeof badPaper));
  ASSERT_TRUE(LoadPreset(&ui_, u"paper"));
  // The unknown paper is replaced and not refused. Copies of 9 show that the rest of the record
  // was taken.
  EXPECT_NE(Public().dmPaperSize, 9999);
  EXPECT_EQ(Public().dmCopies, 9);
}

// What else the key holds: values that are no presets (an empty one among them) are left
// out, and however many presets are stored the factory preset is listed.
TEST_F(Presets, TheListSkipsOtherValuesAndAlwaysHoldsTheFactoryPreset) {
  const std::u16string factory = ResourceString(1235);
  // This is a linear search over the first Count names of the rebuilt list.
  auto listed = [&](const std::u16string& name) {
    PPRESET_STATE p = state_.Presets;
    for (int i = 0; i < p->Count; ++i)
      if (name == p->Names[i]) return true;
    return false;
  };
  DWORD one = 1;
  // These three values are not presets: one with no bytes, one DWORD, and one 220-byte record.
  // Only "Mine" is whole, which gives a count of 2.
  ASSERT_TRUE(Put(u"empty", REG_BINARY, nullptr, 0));
  ASSERT_TRUE(Put(u"number", REG_DWORD, &one, sizeof one));
  ASSERT_TRUE(Put(u"short", REG_BINARY, &ui_.UiWorkDevMode, 220));
  ASSERT_TRUE(Put(u"Mine", REG_BINARY, &ui_.UiWorkDevMode, sizeof(DRIVER_DEVMODE)));
  FreePresetList(&state_);
  ASSERT_EQ(InitPresetList(&ui_), 1);
  EXPECT_EQ(state_.Presets->Count, 2);
  EXPECT_TRUE(listed(factory));
  EXPECT_TRUE(listed(u"Mine"));

  for (int i = 0; i < 60; ++i) {
    // The name is built from the two digits of i, so i=37 gives "P37" and the loop writes P00 to
    // P59.
    char16_t name[4] = {u'P', static_cast<char16_t>(u'0' + i / 10), static_cast<char16_t>(u'0' + i % 10), 0};
    ASSERT_TRUE(Put(name, REG_BINARY, &ui_.UiWorkDevMode, sizeof(DRIVER_DEVMODE)));
  }
  FreePresetList(&state_);
  ASSERT_EQ(InitPresetList(&ui_), 1);
  // The 60 values, "Mine" and the factory entry are more than the list holds. The count stops at
  // PRESET_CAPACITY, and the factory entry stays at index 0.
  EXPECT_EQ(state_.Presets->Count, PRESET_CAPACITY);
  EXPECT_EQ(std::u16string(state_.Presets->Names[0]), factory);
  // The factory entry remains selected, so the button stays disabled.
  EXPECT_FALSE(state_.Presets->ButtonEnabled);
}

class PresetPages : public SheetTest {
 protected:
  // Name sets the combo's edit text only; it does not select a list entry.
  static void Name(HWND page, const char16_t* name) { SetDlgItemTextW(page, IDC_PRESET_COMBO, name); }
  static void ClickButton(HWND page) { Robot(page).Click(IDC_PRESET_BUTTON); }
  static int Listed(HWND page) { return static_cast<int>(SendDlgItemMessageW(page, IDC_PRESET_COMBO, CB_GETCOUNT, 0, 0)); }
};

TEST_F(PresetPages, SavingRefusesNoNameTheUnnamedMarkAndTheFactoryName) {
  RunSheet(nullptr, [&](Robot& sheet) {
    HWND page = ShowPage(sheet, kBasicTab);
    Robot(page).Click(IDC_LANDSCAPE);  // a change: the button reads Save
    ASSERT_EQ(Text(page, IDC_PRESET_BUTTON), ResourceString(1237));
    struct Case {
      std::u16string name;
      std::u16string message;
    } cases[] = {{u"", u""}, {ResourceString(1238), u""}, {ResourceString(1235), ResourceString(2006)}};
    for (const auto& c : cases) {
      SCOPED_TRACE(winplat::ToUtf8(c.name));
      Name(page, c.name.c_str());
      // Each case restores an enabled button with the Save caption, so every click is a save
      // attempt whatever the previous refusal left.
      SendDlgItemMessageW(page, IDC_PRESET_BUTTON, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(ResourceString(1237).c_str()));
      EnableWindow(GetDlgItem(page, IDC_PRESET_BUTTON), TRUE);
      // The records are cleared so that boxes holds only what this click showed.
      winplat::user::testing::ClearRecords();
      ClickButton(page);
      auto boxes = winplat::user::testing::MessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      if (!c.message.empty()) {
        EXPECT_EQ(boxes[0].text, c.message);
      }
      EXPECT_EQ(Listed(page), 1);
    }
  });
  DWORD needed = 0, count = 0;
  // The first call only sizes the buffer. After the sheet closes, the key must hold just the
  // factory record, which proves that no refused save wrote a value.
  EnumPrinterDataExW(printer_, kKey, nullptr, 0, &needed, &count);
  std::vector<BYTE> values(needed);
  ASSERT_EQ(EnumPrinterDataExW(printer_, kKey, values.data(), needed, &needed, &count), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(count, 1u);
}

TEST_F(PresetPages, APresetSavedOrChosenOnOnePageReachesTheOthers) {
  RunSheet(nullptr, [&](Robot& sheet) {
    // Saved on the Layout page: the Basic page lists it.
    HWND layout = ShowPage(sheet, kLayoutTab);
    ASSERT_TRUE(Robot(layout).Select(IDC_PAGES_PER_SHEET, u"4页"));
    Name(layout, u"Four up");
    // With a changed setting and a new name, the click saves "Four up".
    ClickButton(layout);
    EXPECT_EQ(Text(layout, IDC_PRESET_BUTTON), ResourceString(1236));
    HWND basic = ShowPage(sheet, kBasicTab);
    // The Basic page lists the factory entry and "Four up", and it shows the new preset as chosen.
    EXPECT_EQ(Listed(basic), 2);
    EXPECT_EQ(Text(basic, IDC_PRESET_COMBO), u"Four up");
    // The factory preset chosen on the Basic page: the Layout page re-reads its controls.
    ASSERT_TRUE(Robot(basic).Select(IDC_PRESET_COMBO, ResourceString(1235)));
    // Loading the factory preset on Basic sets PagesPerSheet back to 1 in the live device mode
    // that the pages share.
    EXPECT_EQ(LiveDevmode(basic)->dmPrivate.PagesPerSheet, 1u);
    EXPECT_FALSE(Enabled(basic, IDC_PRESET_BUTTON));
    layout = ShowPage(sheet, kLayoutTab);
    // The Layout page reads its controls again from the shared device mode when it is shown.
    EXPECT_EQ(Text(layout, IDC_PAGES_PER_SHEET), u"1页");
    EXPECT_EQ(Text(layout, IDC_PRESET_COMBO), ResourceString(1235));
    // Deleting: the value leaves the store and entry 0 is loaded.
    ASSERT_TRUE(Robot(layout).Select(IDC_PRESET_COMBO, u"Four up"));
    EXPECT_EQ(Text(layout, IDC_PAGES_PER_SHEET), u"4页");
    // When a saved preset is selected, the click deletes it. The list falls to 1 entry, and entry
    // 0 (the factory preset) is loaded.
    ClickButton(layout);
    EXPECT_EQ(Listed(layout), 1);
    EXPECT_EQ(LiveDevmode(layout)->dmPrivate.PagesPerSheet, 1u);
  });
  DWORD type = 0, needed = 0;
  // The deleted value is gone from the store, so the size query reports ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(GetPrinterDataExW(printer_, const_cast<LPWSTR>(kKey), const_cast<LPWSTR>(u"Four up"), &type, nullptr, 0, &needed),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Settings changed and kept under the unnamed mark: the next opening chooses no entry, so the
// factory preset can be chosen, on the same page after a change too, and OK gives it back.
TEST_F(PresetPages, TheFactoryPresetCanBeChosenAgainAfterAChange) {
  const std::u16string factory = ResourceString(1235), unnamed = ResourceString(1238);
  DRIVER_DEVMODE changed{};
  // The first run changes copies to 5 and ends with OK. The device mode it gives back carries the
  // unnamed mark as its preset name.
  ASSERT_EQ(RunSheet(nullptr, [&](Robot& sheet) { Paste(ShowPage(sheet, kBasicTab), IDC_COPIES, u"5"); }, IDOK, &changed), IDOK);
  ASSERT_EQ(changed.dmPublic.dmCopies, 5);
  ASSERT_EQ(std::u16string(changed.dmPrivate.PresetName), unnamed);
  DRIVER_DEVMODE chosen{};
  ASSERT_EQ(RunSheet([&](DRIVER_DEVMODE& dm) { dm = changed; },
                     [&](Robot& sheet) {
                       for (SheetTab tab : {kBasicTab, kLayoutTab}) {
                         HWND page = ShowPage(sheet, tab);
                         // Each page shows the unnamed text with no entry selected (CB_ERR).
                         // Choosing the factory entry is therefore a real selection change.
                         EXPECT_EQ(Text(page, IDC_PRESET_COMBO), unnamed);
                         EXPECT_EQ(SendDlgItemMessageW(page, IDC_PRESET_COMBO, CB_GETCURSEL, 0, 0), CB_ERR);
                       }
                       HWND basic = ShowPage(sheet, kBasicTab);
                       ASSERT_TRUE(Robot(basic).Select(IDC_PRESET_COMBO, factory));
                       // The factory preset sets copies back to 1.
                       EXPECT_EQ(Text(basic, IDC_COPIES), u"1");
                       // A change on this page, then the factory preset again, here and on another page.
                       Paste(basic, IDC_COPIES, u"7");
                       // Any change puts the unnamed mark back in the combo.
                       EXPECT_EQ(Text(basic, IDC_PRESET_COMBO), unnamed);
                       ASSERT_TRUE(Robot(basic).Select(IDC_PRESET_COMBO, factory));
                       EXPECT_EQ(LiveDevmode(basic)->dmPublic.dmCopies, 1);
                       Paste(basic, IDC_COPIES, u"8");
                       HWND layout = ShowPage(sheet, kLayoutTab);
                       EXPECT_EQ(Text(layout, IDC_PRESET_COMBO), unnamed);
                       // The change was made on Basic, but the factory entry is chosen again on
                       // Layout. The live device mode is shared, so copies read 1.
                       ASSERT_TRUE(Robot(layout).Select(IDC_PRESET_COMBO, factory));
                       EXPECT_EQ(LiveDevmode(layout)->dmPublic.dmCopies, 1);
                     },
                     IDOK, &chosen),
            IDOK);
  EXPECT_EQ(chosen.dmPublic.dmCopies, 1);
  EXPECT_EQ(std::u16string(chosen.dmPrivate.PresetName), factory);
  // The factory record itself: the printer's defaults, as a fresh machine's sheet gives them.
  DRIVER_DEVMODE defaults{};
  // A run with no setup and no script gives back the printer's defaults unchanged.
  ASSERT_EQ(RunSheet(nullptr, nullptr, IDOK, &defaults), IDOK);
  // The whole chosen record, name included, must equal those defaults byte for byte.
  EXPECT_EQ(memcmp(&chosen, &defaults, sizeof chosen), 0);
}

// A preset whose paper no form has takes the machine's paper, as every library of the
// driver chooses it: A4 where the country uses it, Letter in the US.
TEST_F(PresetPages, APresetWithAnUnknownPaperLoadsTheMachinesPaper) {
  struct Case {
    DWORD country;
    short paper, width, length;
    UINT shown;  // the size list's entry
  } cases[] = {{86, DMPAPER_A4, 2100, 2970, 1001}, {1, DMPAPER_LETTER, 2159, 2794, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.country);
    auto config = winplat::Machine();
    config.countryCode = c.country;
    ASSERT_TRUE(winplat::WriteMachineIni(config, nullptr));
    // The machine settings are written and reloaded before the preset is stored, so the sheet sees
    // the new country.
    winplat::ReloadMachine();
    DRIVER_DEVMODE odd = ui_.UiWorkDevMode;
    // Only the paper id is changed, to one the test treats as unknown. The rest of the record
    // stays valid, so the preset loads.
    odd.dmPublic.dmPaperSize = 70;
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    // This fixture has no Put, so the value is written here through its own full-access handle.
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &admin, &all));
    ASSERT_EQ(SetPrinterDataExW(admin, kKey, u"Odd paper", REG_BINARY, reinterpret_cast<LPBYTE>(&odd), sizeof odd),
              static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(admin);
    RunSheet(nullptr, [&](Robot& sheet) {
      HWND basic = ShowPage(sheet, kBasicTab);
      // The sheet builds its list when it opens after the write, so "Odd paper" is listed.
      ASSERT_TRUE(Robot(basic).Select(IDC_PRESET_COMBO, u"Odd paper"));
      const DEVMODEW& dm = LiveDevmode(basic)->dmPublic;
      EXPECT_EQ(dm.dmPaperSize, c.paper);
      EXPECT_EQ(dm.dmPaperWidth, c.width);
      EXPECT_EQ(dm.dmPaperLength, c.length);
      // The size list on the Paper page must agree with the paper that was put into the live
      // device mode.
      EXPECT_EQ(Text(ShowPage(sheet, kPaperTab), IDC_PAPER_SIZE), ResourceString(c.shown));
    });
  }
}

TEST_F(PresetPages, OverwritingNeedsAYes) {
  RunSheet(nullptr, [&](Robot& sheet) {
    HWND page = ShowPage(sheet, kBasicTab);
    Robot(page).Click(IDC_LANDSCAPE);
    Name(page, u"Mine");
    // This saves the landscape setting as "Mine".
    ClickButton(page);
    Robot(page).Click(IDC_PORTRAIT);
    Name(page, u"Mine");
    // The second save of "Mine" asks before overwriting; the answer No must keep the first record.
    sheet.AnswerNextMessageBox(IDNO);
    ClickButton(page);
  });
  std::vector<BYTE> stored(sizeof(DRIVER_DEVMODE));
  DWORD type = 0, needed = 0;
  // The buffer is exactly one record in size, so a read of the right value succeeds.
  ASSERT_EQ(GetPrinterDataExW(printer_, const_cast<LPWSTR>(kKey), const_cast<LPWSTR>(u"Mine"), &type, stored.data(),
                              static_cast<DWORD>(stored.size()), &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  // The orientation is still landscape, so the portrait save was not written.
  EXPECT_EQ(reinterpret_cast<DRIVER_DEVMODE*>(stored.data())->dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
}

}  // namespace
