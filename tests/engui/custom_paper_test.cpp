// The custom paper dialog opened from the Paper page: saving, overwriting and deleting custom
// sizes in the spooler, the size edits, failing form operations, and the page's list and
// device mode after the dialog closes.
#include <algorithm>
#include <random>

#include "paper_fixture.h"

using namespace enguitest;
using win::test::Robot;

namespace {

// Sizes are in tenths of a millimetre. Fill only writes the three edits and clicks nothing; Save
// and Delete add the click.
void Fill(Robot& d, const std::u16string& name, int width, int length) {
  SetDlgItemTextW(d.Window(), IDC_CUSTOM_NAME, reinterpret_cast<LPCWSTR>(name.c_str()));
  SetDlgItemInt(d.Window(), IDC_CUSTOM_WIDTH, static_cast<UINT>(width), FALSE);
  SetDlgItemInt(d.Window(), IDC_CUSTOM_LENGTH, static_cast<UINT>(length), FALSE);
}

// The ASSERT inside a void helper returns only from the helper, so a failed click is recorded but
// the caller goes on.
void Save(Robot& d, const std::u16string& name, int width, int length) {
  Fill(d, name, width, length);
  ASSERT_TRUE(d.Click(IDC_CUSTOM_SAVE));
}

// Only the name is written: delete acts on the name, and the size edits keep whatever they held.
void Delete(Robot& d, const std::u16string& name) {
  SetDlgItemTextW(d.Window(), IDC_CUSTOM_NAME, reinterpret_cast<LPCWSTR>(name.c_str()));
  ASSERT_TRUE(d.Click(IDC_CUSTOM_DELETE));
}

class CustomPaperTest : public PaperPageTest {
 protected:
  void SetUp() override {
    PaperPageTest::SetUp();
    Public().dmDefaultSource = 4;  // the manual tray takes every size
  }
  // Both values are read unsigned with no success flag, so an empty edit reads as 0.
  std::pair<UINT, UINT> Sizes(HWND d) {
    return {GetDlgItemInt(d, IDC_CUSTOM_WIDTH, nullptr, FALSE), GetDlgItemInt(d, IDC_CUSTOM_LENGTH, nullptr, FALSE)};
  }
  // A list (the dialog's or the page's custom entries) against the spooler's forms, entry by
  // entry through the slots the entries carry.
  void ExpectListIsSpoolers(HWND window, int id, int first) {
    auto spooler = SpoolerForms();
    HWND combo = GetDlgItem(window, id);
    // first skips the entries ahead of the custom ones: 0 for the dialog's list,
    // FIRST_CUSTOM_ENTRY for the page's.
    int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0)) - first;
    ASSERT_EQ(count, static_cast<int>(spooler.size()));
    for (int i = 0; i < count; ++i) {
      // EntrySlot maps a list entry to its slot in state_.CustomForms; a negative result means the
      // entry carries no valid slot.
      int slot = EntrySlot(combo, &state_.CustomForms, first + i);
      ASSERT_GE(slot, 0);
      const CUSTOMFORM& f = state_.CustomForms.Slots[slot].Form;
      // Name, width, height and paper id come from the slot's form, and i gives the order, so both
      // content and order must match the spooler's.
      EXPECT_EQ((SpoolerForm{f.FormName, f.FormWidth, f.FormHeight, f.FormPaperId}), spooler[static_cast<size_t>(i)]) << "entry " << i;
      EXPECT_EQ(Names(window, id, first + i)[0], spooler[static_cast<size_t>(i)].name);
    }
  }
};

TEST_F(CustomPaperTest, ANewSizeIsAddedAtTheEndOfBothListsAndChosen) {
  AddSpoolerForm(u"First", 1200, 2000);
  CreatePage();
  RunCustomDialog([&](Robot& d) {
    // With no custom size chosen, the dialog shows the unnamed entry at 2100 x 2970 tenths, that
    // is 210.0 x 297.0 mm.
    EXPECT_EQ(Text(d.Window(), IDC_CUSTOM_NAME), u"未命名");
    EXPECT_EQ(Sizes(d.Window()), std::make_pair(2100u, 2970u));
    Save(d, u"Tall", 2000, 3000);
    ASSERT_EQ(g_forms.added.size(), 1u);
    // The edit's 2000 tenths of a millimetre become 200000 in the form's 0.001 mm units, a factor
    // of 100.
    EXPECT_EQ(g_forms.added[0].FormWidth, 200000u);
    EXPECT_EQ(g_forms.added[0].FormHeight, 300000u);
    EXPECT_EQ(Names(d.Window(), IDC_CUSTOM_NAME), (std::vector<std::u16string>{u"First", u"Tall"}));
    EXPECT_EQ(SendDlgItemMessageW(d.Window(), IDC_CUSTOM_NAME, CB_GETCURSEL, 0, 0), 1);
    d.Click(IDOK);
  });
  auto spooler = SpoolerForms();
  ASSERT_EQ(spooler.size(), 2u);
  // Paper ids follow slots in these tests: First holds slot 0 and 266, Tall slot 1 and 267. The
  // freed-slot test below shows the same id passing with B's slot.
  EXPECT_EQ(spooler[1], (SpoolerForm{u"Tall", 200000, 300000, 267}));
  EXPECT_EQ(Names(page_, IDC_PAPER_SIZE, FIRST_CUSTOM_ENTRY), (std::vector<std::u16string>{u"First", u"Tall"}));
  // The page lists 13 standard entries ahead of the custom ones (the count left once the only form
  // is deleted, below), so Tall, the second custom entry, sits at 14.
  EXPECT_EQ(Entry(IDC_PAPER_SIZE), 14);
  // The size text starts with a space and shows millimetres to one decimal: 2000 tenths is shown
  // as 200.0.
  EXPECT_EQ(Text(page_, IDC_PAPER_SIZE_TEXT), u" 200.0 x 300.0 mm");
  EXPECT_EQ(Public().dmPaperSize, 267);
  EXPECT_EQ(Public().dmPaperWidth, 2000);
  EXPECT_EQ(Public().dmPaperLength, 3000);
  EXPECT_EQ(std::u16string(Public().dmFormName), u"Tall");
  EXPECT_TRUE(Public().dmFields & DM_PAPERSIZE);
}

TEST_F(CustomPaperTest, SizeEditsCapWhileTypedAndClampWhenLeftOrSaved) {
  struct Case {
    int control;
    const char16_t* typed;
    const char16_t* shown;       // at once
    const char16_t* afterLeave;  // once the edit loses the focus
  } cases[] = {
      {IDC_CUSTOM_WIDTH, u"0500", u"500", u"1000"},   {IDC_CUSTOM_WIDTH, u"3000", u"2970", u"2970"},
      {IDC_CUSTOM_WIDTH, u"2100", u"2100", u"2100"},  {IDC_CUSTOM_WIDTH, u"00", u"0", u"1000"},
      {IDC_CUSTOM_LENGTH, u"1000", u"1000", u"1480"}, {IDC_CUSTOM_LENGTH, u"5000", u"4200", u"4200"},
      {IDC_CUSTOM_LENGTH, u"29701", u"2970", u"2970"},  // four characters at most
  };
  // In each case the edit is emptied, focused and typed into. The text is checked while the edit
  // keeps the focus, then again after the focus moves to the save button. Width runs 1000..2970
  // and length 1480..4200. Too large a value is capped at once; too small a value waits for the
  // leave.
  CreatePage();
  RunCustomDialog([&](Robot& d) {
    for (const auto& c : cases) {
      SCOPED_TRACE(winplat::ToUtf8(c.typed));
      SetDlgItemTextW(d.Window(), c.control, u"");
      SetFocus(GetDlgItem(d.Window(), c.control));
      // Typing key by key runs the edit's per-keystroke handling, which setting the text directly
      // would skip.
      d.Type(c.typed);
      EXPECT_EQ(Text(d.Window(), c.control), c.shown);
      SetFocus(GetDlgItem(d.Window(), IDC_CUSTOM_SAVE));
      EXPECT_EQ(Text(d.Window(), c.control), c.afterLeave);
    }
    // Save reads both sizes clamped, whatever the edits hold.
    Fill(d, u"Clamped", 0, 0);
    SetDlgItemTextW(d.Window(), IDC_CUSTOM_WIDTH, u"9");
    SetDlgItemTextW(d.Window(), IDC_CUSTOM_LENGTH, u"");
    d.Click(IDC_CUSTOM_SAVE);
    ASSERT_EQ(g_forms.added.size(), 1u);
    // The width "9" is clamped to 1000 and becomes 100000. The empty length takes the minimum 1480
    // and becomes 148000. Both edits are rewritten with the clamped values.
    EXPECT_EQ(g_forms.added[0].FormWidth, 100000u);
    EXPECT_EQ(g_forms.added[0].FormHeight, 148000u);
    EXPECT_EQ(Sizes(d.Window()), std::make_pair(1000u, 1480u));
    d.Click(IDOK);
  });
}

TEST_F(CustomPaperTest, SavingAnExistingNameAsksAndKeepsTheSpoolersSizeWhenRefusedOrFailing) {
  struct Case {
    const char* name;
    int answer;
    bool failSet;
    DWORD width, height;  // the spooler's form afterwards, 0.001 mm
    std::vector<UINT> messages;
  } cases[] = {
      {"yes", IDYES, false, 150000, 200000, {2016}},
      {"no", IDNO, false, 120000, 250000, {2016}},
      {"yes, but the spooler refuses", IDYES, true, 120000, 250000, {2016, 2015}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every spooler form is deleted before g_forms is reset, so these clean-up calls do not show
    // in the case's records. Each case then starts with Slip alone.
    for (const auto& f : SpoolerForms()) DeleteCustomForm(printer_, const_cast<LPWSTR>(f.name.c_str()));
    AddSpoolerForm(u"Slip", 1200, 2500);
    // 266 is the paper id Slip gets in the first slot, so the page opens on Slip and the dialog
    // opens with it chosen.
    Public().dmPaperSize = 266;
    g_forms = FormCalls{};
    g_forms.failSet = c.failSet;
    CreatePage();
    winplat::user::testing::ClearRecords();
    RunCustomDialog([&](Robot& d) {
      EXPECT_EQ(Sizes(d.Window()), std::make_pair(1200u, 2500u)) << "the page's custom size is chosen";
      // The answer is queued before the click, because the question box appears while Save's click
      // is being handled.
      d.AnswerNextMessageBox(c.answer);
      Save(d, u"SLIP", 1500, 2000);  // names match ignoring case
      // On yes the new size stays. On no, or when the spooler refuses, the spooler's size is shown
      // again. Dividing by 100 turns 0.001 mm into tenths.
      EXPECT_EQ(Sizes(d.Window()), std::make_pair(c.width / 100, c.height / 100));
      EXPECT_EQ(Names(d.Window(), IDC_CUSTOM_NAME), std::vector<std::u16string>{u"Slip"});
      d.Click(IDOK);
    });
    // MessageTexts gives the resource ids of the boxes shown. The refusing case adds a second box
    // after the question.
    EXPECT_EQ(MessageTexts(), c.messages);
    // Overwriting an existing name never adds a form, even when the case differs.
    EXPECT_EQ(g_forms.added.size(), 0u);
    // The name keeps the spooler's spelling "Slip", not the typed "SLIP", and the paper id stays
    // the same.
    EXPECT_EQ(SpoolerForms(), (std::vector<SpoolerForm>{{u"Slip", c.width, c.height, 266}}));
    // The page's device mode ends with the spooler's size in tenths, whether the overwrite was
    // taken, refused or failed.
    EXPECT_EQ(Public().dmPaperWidth, static_cast<short>(c.width / 100));
    EXPECT_EQ(Public().dmPaperLength, static_cast<short>(c.height / 100));
  }
}

TEST_F(CustomPaperTest, AFullListTakesNoNewFormAndAFailedAddChangesNothing) {
  for (int i = 0; i < 20; ++i) {
    std::u16string name = u"F";
    name += winplat::FromUtf8(std::to_string(i));
    // Twenty forms fill the list; the widths 1000 + i keep every form's size distinct.
    AddSpoolerForm(name, 1000 + i, 2000);
  }
  CreatePage();
  winplat::user::testing::ClearRecords();
  RunCustomDialog([&](Robot& d) {
    // Saving to a full list asks the spooler nothing and shows the first of the two messages
    // checked after the dialog.
    Save(d, u"Twenty-first", 2000, 3000);
    EXPECT_TRUE(g_forms.added.empty()) << "the spooler is not asked";
    EXPECT_EQ(Names(d.Window(), IDC_CUSTOM_NAME).size(), 20u);
    // Once one is deleted its slot takes the new form, unless the spooler refuses it.
    Delete(d, u"F3");
    // The refusal is set only after F3's delete has gone through, so just the add fails.
    g_forms.failAdd = true;
    Save(d, u"Refused", 2000, 3000);
    EXPECT_EQ(g_forms.added.size(), 1u);
    EXPECT_EQ(Names(d.Window(), IDC_CUSTOM_NAME).size(), 19u);
    g_forms.failAdd = false;
    Save(d, u"Taken", 2000, 3000);
    EXPECT_EQ(Names(d.Window(), IDC_CUSTOM_NAME).size(), 20u);
    // The new entry is listed last, at index 19, but its item data is slot 3, the one F3 left
    // free.
    EXPECT_EQ(SendDlgItemMessageW(d.Window(), IDC_CUSTOM_NAME, CB_GETITEMDATA, 19, 0), 3) << "the freed slot";
    d.Click(IDOK);
  });
  // The full list and the refused add each show one message; the successful delete shows none.
  EXPECT_EQ(MessageTexts(), (std::vector<UINT>{2015, 2015}));
  ExpectListIsSpoolers(page_, IDC_PAPER_SIZE, FIRST_CUSTOM_ENTRY);
  EXPECT_EQ(Names(page_, IDC_PAPER_SIZE, FIRST_CUSTOM_ENTRY).back(), u"Taken");
}

TEST_F(CustomPaperTest, DeletingSelectsTheEntryBeforeOrShowsTheUnnamedSize) {
  AddSpoolerForm(u"A", 1100, 2100);
  AddSpoolerForm(u"B", 1200, 2200);
  AddSpoolerForm(u"C", 1300, 2300);
  CreatePage();
  winplat::user::testing::ClearRecords();
  RunCustomDialog([&](Robot& d) {
    // Names match ignoring case, so "a" deletes "A". With no entry before the first one, the next
    // entry, B, is chosen and its sizes are shown.
    Delete(d, u"a");
    EXPECT_EQ(Names(d.Window(), IDC_CUSTOM_NAME), (std::vector<std::u16string>{u"B", u"C"}));
    EXPECT_EQ(Text(d.Window(), IDC_CUSTOM_NAME), u"B");
    EXPECT_EQ(Sizes(d.Window()), std::make_pair(1200u, 2200u));
    // Deleting the last entry, C, chooses the entry before it, B.
    Delete(d, u"C");
    EXPECT_EQ(Text(d.Window(), IDC_CUSTOM_NAME), u"B");
    // A form the spooler keeps stays listed, and the user is told.
    g_forms.failDelete = true;
    Delete(d, u"B");
    EXPECT_EQ(Names(d.Window(), IDC_CUSTOM_NAME), std::vector<std::u16string>{u"B"});
    g_forms.failDelete = false;
    Delete(d, u"B");
    EXPECT_TRUE(Names(d.Window(), IDC_CUSTOM_NAME).empty());
    // Once the list is empty, the dialog falls back to the unnamed entry and the 210.0 x 297.0 mm
    // default.
    EXPECT_EQ(Text(d.Window(), IDC_CUSTOM_NAME), u"未命名");
    EXPECT_EQ(Sizes(d.Window()), std::make_pair(2100u, 2970u));
    // An unknown name deletes nothing.
    Delete(d, u"Nothing");
    d.Click(IDOK);
  });
  EXPECT_EQ(MessageTexts(), std::vector<UINT>{2015});
  // The failed attempt still called the spooler, so B appears twice.
  EXPECT_EQ(g_forms.deleted, (std::vector<std::u16string>{u"A", u"C", u"B", u"B"})) << "by the spooler's spelling";
  EXPECT_TRUE(SpoolerForms().empty());
  // A Head of -1 is the empty chain: no slot is in use after the last delete.
  EXPECT_EQ(state_.CustomForms.Head, -1);
}

TEST_F(CustomPaperTest, AFormAlreadyGoneFromTheSpoolerLeavesTheList) {
  AddSpoolerForm(u"Gone", 1100, 2100);
  CreatePage();
  // The form is removed behind the page's back, after the page has listed it.
  ASSERT_TRUE(DeleteCustomForm(printer_, const_cast<LPWSTR>(u"Gone")));
  winplat::user::testing::ClearRecords();
  RunCustomDialog([&](Robot& d) {
    // The dialog drops the entry without a message, even though the spooler no longer has the
    // form.
    Delete(d, u"Gone");
    EXPECT_TRUE(Names(d.Window(), IDC_CUSTOM_NAME).empty());
    d.Click(IDOK);
  });
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(CustomPaperTest, DeletingTheShownFormLeavesThePageOnA4) {
  AddSpoolerForm(u"Only", 1500, 2500);
  Public().dmPaperSize = 266;
  CreatePage();
  // The single custom entry follows the 13 standard ones.
  ASSERT_EQ(Entry(IDC_PAPER_SIZE), 13);
  RunCustomDialog([&](Robot& d) {
    Delete(d, u"Only");
    d.Click(IDOK);
  });
  // Deleting the form the page showed moves the page to entry 1 and resets the device mode to A4
  // with 2100 x 2970 tenths and an empty form name.
  EXPECT_EQ(Entry(IDC_PAPER_SIZE), 1);
  EXPECT_EQ(SendDlgItemMessageW(page_, IDC_PAPER_SIZE, CB_GETCOUNT, 0, 0), 13);
  EXPECT_EQ(Public().dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(Public().dmPaperWidth, 2100);
  EXPECT_EQ(Public().dmPaperLength, 2970);
  EXPECT_EQ(Public().dmFormName[0], 0);
}

TEST_F(CustomPaperTest, AFormSavedIntoAFreedSlotIsListedLastAndKeepsItsOwnSize) {
  AddSpoolerForm(u"A", 1100, 2100);
  AddSpoolerForm(u"B", 1200, 2200);
  AddSpoolerForm(u"C", 1300, 2300);
  Public().dmPaperSize = 9;
  CreatePage();
  RunCustomDialog([&](Robot& d) {
    Delete(d, u"B");
    Save(d, u"D", 1400, 2400);
    // D is listed third, after A and C, yet it holds slot 1, the one B freed.
    EXPECT_EQ(SendDlgItemMessageW(d.Window(), IDC_CUSTOM_NAME, CB_GETITEMDATA, 2, 0), 1) << "B's slot";
    ASSERT_TRUE(d.Select(IDC_CUSTOM_NAME, u"C"));
    EXPECT_EQ(Sizes(d.Window()), std::make_pair(1300u, 2300u));
    ASSERT_TRUE(d.Select(IDC_CUSTOM_NAME, u"D"));
    EXPECT_EQ(Sizes(d.Window()), std::make_pair(1400u, 2400u));
    d.Click(IDOK);
  });
  EXPECT_EQ(Names(page_, IDC_PAPER_SIZE, FIRST_CUSTOM_ENTRY), (std::vector<std::u16string>{u"A", u"C", u"D"}));
  // The chain runs from Head through Next in list order: A in slot 0, then C in slot 2, then D in
  // slot 1, ending at -1. Slot numbers need not rise along the chain.
  EXPECT_EQ(state_.CustomForms.Head, 0);
  EXPECT_EQ(state_.CustomForms.Slots[0].Next, 2);
  EXPECT_EQ(state_.CustomForms.Slots[2].Next, 1);
  EXPECT_EQ(state_.CustomForms.Slots[1].Next, -1);
  Robot page(page_);
  ASSERT_TRUE(page.Select(IDC_PAPER_SIZE, u"C"));
  EXPECT_EQ(Text(page_, IDC_PAPER_SIZE_TEXT), u" 130.0 x 230.0 mm");
  ASSERT_TRUE(page.Select(IDC_PAPER_SIZE, u"D"));
  EXPECT_EQ(Text(page_, IDC_PAPER_SIZE_TEXT), u" 140.0 x 240.0 mm");
  // D carries the paper id of the slot it took.
  EXPECT_EQ(Public().dmPaperSize, 267) << "B's paper id, free again";
  ExpectListIsSpoolers(page_, IDC_PAPER_SIZE, FIRST_CUSTOM_ENTRY);
}

TEST_F(CustomPaperTest, ClosingWithAStandardSizeKeepsIt) {
  AddSpoolerForm(u"A", 1100, 2100);
  Public().dmPaperSize = DMPAPER_LEGAL;
  CreatePage();
  RunCustomDialog([&](Robot& d) {
    // A standard size on the page leaves the dialog's list with no selection, so it shows the
    // unnamed entry.
    EXPECT_EQ(SendDlgItemMessageW(d.Window(), IDC_CUSTOM_NAME, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(Text(d.Window(), IDC_CUSTOM_NAME), u"未命名");
    // Escape closes without OK, and the page keeps Legal at entry 2.
    d.PressEscape();
  });
  EXPECT_EQ(Entry(IDC_PAPER_SIZE), 2);
  EXPECT_EQ(Public().dmPaperSize, DMPAPER_LEGAL);
}

// Random saves (new names and overwrites, answered yes or no), deletes, choices and closes,
// some with the spooler refusing: after every step the dialog's list is the spooler's
// forms, in the spooler's order, and after every close the page's custom entries are too.
TEST_F(CustomPaperTest, TheListsFollowTheSpoolerThroughRandomSessions) {
  // A fixed seed makes every run take the same steps, so a failure can be repeated.
  std::mt19937 random(4400);
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  std::vector<std::u16string> pool;
  // The pool is large enough for saves of new names to fill the list and then meet a full list.
  for (int i = 0; i < 24; ++i) pool.push_back(u"Size " + winplat::FromUtf8(std::to_string(i)));
  CreatePage();
  int steps = 0;
  for (int session = 0; session < 12; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    RunCustomDialog([&](Robot& d) {
      for (int step = 0; step < 16; ++step, ++steps) {
        const std::u16string& name = pool[random() % pool.size()];
        SCOPED_TRACE("step " + std::to_string(step) + " on " + winplat::ToUtf8(name));
        // The count and whether the name is listed are read before the step, since what a save may
        // do depends on them.
        int listed = static_cast<int>(SendDlgItemMessageW(d.Window(), IDC_CUSTOM_NAME, CB_GETCOUNT, 0, 0));
        bool known = SendDlgItemMessageW(d.Window(), IDC_CUSTOM_NAME, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(name.c_str())) != CB_ERR;
        // Each of the three refusals is switched on independently, 15 percent of the time.
        g_forms.failAdd = chance(15), g_forms.failSet = chance(15), g_forms.failDelete = chance(15);
        size_t adds = g_forms.added.size();
        // op 0..5 saves (60 percent), 6..8 deletes and 9 chooses an entry.
        int op = static_cast<int>(random() % 10);
        if (op < 6) {
          // Only an existing name raises the overwrite question, so an answer is queued only then.
          if (known) d.AnswerNextMessageBox(chance(50) ? IDYES : IDNO);
          // Widths 900..3099 and lengths 1400..4299 straddle both limits, so clamping is exercised
          // as well.
          Save(d, name, 900 + static_cast<int>(random() % 2200), 1400 + static_cast<int>(random() % 2900));
          if (!known && listed == CUSTOMFORM_SLOTS) {
            EXPECT_EQ(g_forms.added.size(), adds) << "a full list asks nothing";
          }
        } else if (op < 9) {
          Delete(d, name);
        } else if (listed > 0) {
          // The selection before the choice tells whether choosing changes anything.
          int before = static_cast<int>(SendDlgItemMessageW(d.Window(), IDC_CUSTOM_NAME, CB_GETCURSEL, 0, 0));
          int pick = static_cast<int>(random() % static_cast<unsigned>(listed));
          d.Select(IDC_CUSTOM_NAME, Names(d.Window(), IDC_CUSTOM_NAME, pick)[0]);
          int slot = EntrySlot(GetDlgItem(d.Window(), IDC_CUSTOM_NAME), &state_.CustomForms,
                               static_cast<int>(SendDlgItemMessageW(d.Window(), IDC_CUSTOM_NAME, CB_GETCURSEL, 0, 0)));
          ASSERT_GE(slot, 0);
          // Choosing the entry already chosen is no change of the selection.
          if (pick != before) {
            EXPECT_EQ(Sizes(d.Window()), std::make_pair(state_.CustomForms.Slots[slot].Form.FormWidth / 100,
                                                        state_.CustomForms.Slots[slot].Form.FormHeight / 100));
          }
        }
        ExpectListIsSpoolers(d.Window(), IDC_CUSTOM_NAME, 0);
        // The session stops at its first failure, so later steps do not bury the trace of the
        // first fault.
        if (HasFailure()) return;
      }
      d.Click(IDOK);
    });
    // The refusals are cleared before the page is compared and before the next session opens.
    g_forms.failAdd = g_forms.failSet = g_forms.failDelete = false;
    ExpectListIsSpoolers(page_, IDC_PAPER_SIZE, FIRST_CUSTOM_ENTRY);
    // The chain from Head walks the page's entries in order, and every other slot is free.
    std::vector<int> chain;
    // The walk stops after CUSTOMFORM_SLOTS + 1 slots, so a cyclic chain ends, and the size check
    // below fails.
    for (int s = state_.CustomForms.Head; s >= 0 && chain.size() <= CUSTOMFORM_SLOTS; s = state_.CustomForms.Slots[s].Next)
      chain.push_back(s);
    int entries = static_cast<int>(SendDlgItemMessageW(page_, IDC_PAPER_SIZE, CB_GETCOUNT, 0, 0)) - FIRST_CUSTOM_ENTRY;
    ASSERT_EQ(static_cast<int>(chain.size()), entries);
    for (int i = 0; i < entries; ++i)
      EXPECT_EQ(SendDlgItemMessageW(page_, IDC_PAPER_SIZE, CB_GETITEMDATA, static_cast<WPARAM>(FIRST_CUSTOM_ENTRY + i), 0), chain[i]);
    // A free slot is marked by SLOT_FREE in Next. Free slots must number exactly those that no
    // page entry holds.
    EXPECT_EQ(std::count_if(state_.CustomForms.Slots, state_.CustomForms.Slots + CUSTOMFORM_SLOTS,
                            [](const CUSTOMFORM_SLOT& s) { return s.Next == SLOT_FREE; }),
              CUSTOMFORM_SLOTS - entries);
    if (HasFailure()) return;
    winplat::user::testing::ClearRecords();
  }
  // More than ten forms at the end show that the random run built up a list rather than leaving it
  // near empty.
  EXPECT_GT(SpoolerForms().size(), 10u);
}

}  // namespace
