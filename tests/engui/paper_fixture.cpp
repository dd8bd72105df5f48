/*
 * Builds the Paper page outside any property sheet for the tests. SetUp loads the driver's UI
 * module, gives the custom-form table zeroed slots, fills the preset list and points the UIDATA's
 * four form operations at wrappers. The wrappers write what they were given into g_forms and then
 * either call the spooler or refuse. CreatePage makes the page from the module's dialog template,
 * handing it the UIDATA through a PROPSHEETPAGEW, and TearDown undoes the steps in reverse. The
 * remaining helpers read back the spooler's forms, combo box entries and the message boxes shown,
 * mapped to string ids.
 */
#include "paper_fixture.h"

namespace enguitest {

// Global because the wrappers are plain function pointers with WINAPI signatures and cannot carry
// fixture state; SetUp resets it, so each test starts with no failures and zero counts.
FormCalls g_forms;

namespace {

// Fails as the spooler would, with a last error the page can read.
BOOL Refuse() {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

// Every call counts, a size query as well as a fetch.
BOOL WINAPI CountingEnum(HANDLE printer, PCUSTOMFORM forms, DWORD size, LPDWORD needed, LPDWORD count) {
  ++g_forms.enums;
  return EnumCustomForms(printer, forms, size, needed, count);
}

// The form is recorded before the failure switch is checked, so a refused add still shows in
// `added`.
BOOL WINAPI RecordingAdd(HANDLE printer, PCUSTOMFORM form, LPWORD id) {
  g_forms.added.push_back(*form);
  return g_forms.failAdd ? Refuse() : AddCustomForm(printer, form, id);
}

BOOL WINAPI RecordingSet(HANDLE printer, PCUSTOMFORM form) {
  g_forms.set.push_back(*form);
  return g_forms.failSet ? Refuse() : SetCustomForm(printer, form);
}

BOOL WINAPI RecordingDelete(HANDLE printer, LPWSTR name) {
  g_forms.deleted.push_back(name);
  return g_forms.failDelete ? Refuse() : DeleteCustomForm(printer, name);
}

}  // namespace

void PaperPageTest::SetUp() {
  CoreTest::SetUp();
  g_forms = FormCalls{};
  WCHAR path[MAX_PATH] = {};
  ASSERT_TRUE(GetDriverDirectory(path, sizeof path));
  lstrcatW(path, u"RV442ui.dll");
  state_.OwnModule = LoadLibraryW(path);
  ASSERT_NE(state_.OwnModule, nullptr);
  // GPTR zero-fills the slots; -1 in Head and Selected marks no entry, the same value that ends
  // the Next links.
  state_.CustomForms.Slots = static_cast<PCUSTOMFORM_SLOT>(GlobalAlloc(GPTR, CUSTOMFORM_SLOTS * sizeof(CUSTOMFORM_SLOT)));
  state_.CustomForms.Capacity = CUSTOMFORM_SLOTS;
  state_.CustomForms.Head = -1;
  state_.CustomForms.Selected = -1;
  ASSERT_TRUE(InitPresetList(&ui_));
  // The wrappers are installed after InitPresetList, and the page's add, set, delete and enumerate
  // calls go through these pointers.
  ui_.UiEnumForms = CountingEnum;
  ui_.UiAddForm = RecordingAdd;
  ui_.UiSetForm = RecordingSet;
  ui_.UiDeleteForm = RecordingDelete;
  parent_ = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 500, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent_, nullptr);
  // Drops what the setup recorded, so MessageTexts sees only boxes raised by the test.
  winplat::user::testing::ClearRecords();
}

void PaperPageTest::TearDown() {
  // The page goes first, while the parent window, slots and module it uses still exist.
  DestroyPage();
  if (parent_) DestroyWindow(parent_);
  FreePresetList(&state_);
  if (state_.CustomForms.Slots) GlobalFree(state_.CustomForms.Slots);
  if (state_.OwnModule) FreeLibrary(state_.OwnModule);
  CoreTest::TearDown();
}

void PaperPageTest::CreatePage() {
  DestroyPage();
  // The record is a fixture member, so the pointer in the init parameter stays valid for the
  // page's life; its lParam carries the UIDATA as a sheet's page record would.
  record_ = PROPSHEETPAGEW{};
  record_.dwSize = sizeof record_;
  record_.lParam = reinterpret_cast<LPARAM>(&ui_);
  page_ = CreateDialogParamW(state_.OwnModule, MAKEINTRESOURCEW(IDD_PAPER_PAGE), parent_, PaperPageProc,
                             reinterpret_cast<LPARAM>(&record_));
  ASSERT_NE(page_, nullptr);
  // The sheet enables the page it shows.
  EnableWindow(page_, TRUE);
  ShowWindow(page_, SW_SHOW);
}

void PaperPageTest::DestroyPage() {
  if (page_) DestroyWindow(page_);
  page_ = nullptr;
}

// Two calls: a size query with no buffer, then the fetch; with no forms the fetch is skipped and
// the result is empty.
std::vector<SpoolerForm> PaperPageTest::SpoolerForms() {
  DWORD needed = 0, count = 0;
  EXPECT_TRUE(EnumCustomForms(printer_, nullptr, 0, &needed, &count));
  std::vector<CUSTOMFORM> forms(count);
  if (count) {
    EXPECT_TRUE(EnumCustomForms(printer_, forms.data(), needed, &needed, &count));
  }
  std::vector<SpoolerForm> out;
  for (DWORD i = 0; i < count; ++i)
    out.push_back({forms[i].FormName, forms[i].FormWidth, forms[i].FormHeight, forms[i].FormPaperId});
  return out;
}

void PaperPageTest::AddSpoolerForm(const std::u16string& name, DWORD width, DWORD length) {
  CUSTOMFORM form{};
  std::copy(name.begin(), name.end(), form.FormName);
  // Sizes come in 0.1 mm and the spooler holds 0.001 mm: 1500 becomes 150000, shown as 150.0 mm.
  form.FormWidth = width * 100;
  form.FormHeight = length * 100;
  WORD id = 0;
  ASSERT_TRUE(AddCustomForm(printer_, &form, &id)) << GetLastError();
}

void PaperPageTest::RunCustomDialog(std::function<void(win::test::Robot&)> script) {
  win::test::Robot page(page_);
  bool ran = false;
  // Registered before the click, because the custom dialog is modal and the click returns only
  // after it closes; `ran` shows a dialog actually opened.
  page.OnNextDialog([&](win::test::Robot& dialog) {
    ran = true;
    script(dialog);
  });
  ASSERT_TRUE(page.Click(IDC_PAPER_CUSTOM));
  EXPECT_TRUE(ran);
}

std::u16string PaperPageTest::Text(HWND window, int id) {
  WCHAR text[128] = {};
  GetDlgItemTextW(window, id, text, 128);
  return text;
}

std::vector<std::u16string> PaperPageTest::Names(HWND window, int id, int first) {
  std::vector<std::u16string> out;
  // CB_GETCOUNT gives CB_ERR (-1) for a missing control, so the loop then runs zero times.
  int count = static_cast<int>(SendDlgItemMessageW(window, id, CB_GETCOUNT, 0, 0));
  for (int i = first; i < count; ++i) {
    WCHAR text[64] = {};
    SendDlgItemMessageW(window, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    out.push_back(text);
  }
  return out;
}

std::vector<UINT> PaperPageTest::MessageTexts() {
  std::vector<UINT> out;
  for (const auto& box : winplat::user::testing::MessageBoxes()) {
    UINT found = 0;
    // A box whose text matches no string from 2000 to 2028 is listed as 0, so an unexpected box
    // still fails the comparison.
    for (UINT id = 2000; id <= 2028 && !found; ++id)
      if (box.text == ResourceString(id)) found = id;
    out.push_back(found);
  }
  return out;
}

}  // namespace enguitest
