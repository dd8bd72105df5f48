// Forms: the built-in forms of a Windows server, and user forms kept in the registry.
#include <winplat/text/text.h>

#include <algorithm>
#include <cstring>

#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

// Names are compared without case against user forms: AddForm refuses a user form that shares one,
// and SetForm and DeleteForm refuse to touch one.
struct BuiltinForm {
  const char16_t* name;
  LONG cx, cy;  // 0.001 mm
};

// In DEVMODE paper-id order, as a server lists them.
const BuiltinForm kBuiltinForms[] = {
    {u"Letter", 215900, 279400},
    {u"Letter Small", 215900, 279400},
    {u"Tabloid", 279400, 431800},
    {u"Ledger", 431800, 279400},
    {u"Legal", 215900, 355600},
    {u"Statement", 139700, 215900},
    {u"Executive", 184150, 266700},
    {u"A3", 297000, 420000},
    {u"A4", 210000, 297000},
    {u"A4 Small", 210000, 297000},
    {u"A5", 148000, 210000},
    {u"B4 (JIS)", 257000, 364000},
    {u"B5 (JIS)", 182000, 257000},
    {u"Folio", 215900, 330200},
    {u"Quarto", 215000, 275000},
    {u"10x14", 254000, 355600},
    {u"11x17", 279400, 431800},
    {u"Note", 215900, 279400},
    {u"Envelope #9", 98425, 225425},
    {u"Envelope #10", 104775, 241300},
    {u"Envelope #11", 114300, 263525},
    {u"Envelope #12", 120650, 279400},
    {u"Envelope #14", 127000, 292100},
    {u"C size sheet", 431800, 558800},
    {u"D size sheet", 558800, 863600},
    {u"E size sheet", 863600, 1117600},
    {u"Envelope DL", 110000, 220000},
    {u"Envelope C5", 162000, 229000},
    {u"Envelope C3", 324000, 458000},
    {u"Envelope C4", 229000, 324000},
    {u"Envelope C6", 114000, 162000},
    {u"Envelope C65", 114000, 229000},
    {u"Envelope B4", 250000, 353000},
    {u"Envelope B5", 176000, 250000},
    {u"Envelope B6", 176000, 125000},
    {u"Envelope", 110000, 230000},
    {u"Envelope Monarch", 98425, 190500},
    {u"6 3/4 Envelope", 92075, 165100},
    {u"US Std Fanfold", 377825, 279400},
    {u"German Std Fanfold", 215900, 304800},
    {u"German Legal Fanfold", 215900, 330200},
    {u"B4 (ISO)", 250000, 353000},
    {u"Japanese Postcard", 100000, 148000},
    {u"9x11", 228600, 279400},
    {u"10x11", 254000, 279400},
    {u"15x11", 381000, 279400},
    {u"Envelope Invite", 220000, 220000},
    {u"Double Japan Postcard", 200000, 148000},
    {u"A6", 105000, 148000},
    {u"Japan Envelope You #4", 105000, 235000},
};

// A user form as the registry keeps it.
struct StoredForm {
  // StoreForm writes these bytes raw and UserForms reads them back by memcpy, so this field order
  // and the 32-byte size checked below are the stored format.
  LONG cx, cy;
  RECTL area;
  DWORD ordinal;
  DWORD flags;
};
static_assert(sizeof(StoredForm) == 32);

// One form as EnumForms and GetForm report it; ordinal orders user forms and is 0 for every
// built-in one, so a new user form's ordinal is at least 1.
struct Form {
  std::u16string name;
  FORM_INFO_1W info;
  DWORD ordinal;
};

// Reads every value under the forms key and drops those whose data is not exactly 32 bytes;
// sorting by ordinal keeps the order forms were added, and stable_sort leaves equal ordinals in
// the order the registry listed them.
std::vector<Form> UserForms() {
  std::vector<std::pair<std::u16string, registry::ValueData>> values;
  registry::Values(kHive, FormsKey(), &values);
  std::vector<Form> forms;
  for (auto& [name, value] : values) {
    if (value.data.size() != sizeof(StoredForm)) continue;  // not a form record: skip, never misread
    StoredForm stored;
    std::memcpy(&stored, value.data.data(), sizeof stored);
    Form form{name, {}, stored.ordinal};
    form.info.Flags = FORM_USER;
    form.info.Size = {stored.cx, stored.cy};
    form.info.ImageableArea = stored.area;
    forms.push_back(form);
  }
  std::stable_sort(forms.begin(), forms.end(), [](const Form& a, const Form& b) { return a.ordinal < b.ordinal; });
  return forms;
}

// Built-ins come first, in table order, then user forms by ordinal: this is the order EnumForms
// reports and FindForm searches, so a built-in name matches before a user form of the same name.
std::vector<Form> AllForms() {
  std::vector<Form> forms;
  for (const auto& b : kBuiltinForms) {
    Form form{b.name, {}, 0};
    form.info.Flags = FORM_BUILTIN;
    form.info.Size = {b.cx, b.cy};
    form.info.ImageableArea = {0, 0, b.cx, b.cy};
    forms.push_back(form);
  }
  auto user = UserForms();
  forms.insert(forms.end(), user.begin(), user.end());
  return forms;
}

bool IsBuiltinName(std::u16string_view name) {
  for (const auto& b : kBuiltinForms)
    if (EqualsNoCase(b.name, name)) return true;
  return false;
}

const Form* FindForm(const std::vector<Form>& forms, std::u16string_view name) {
  for (const auto& f : forms)
    if (EqualsNoCase(f.name, name)) return &f;
  return nullptr;
}

// The user form SetForm or DeleteForm names; null with the last error for a built-in form or
// one that does not exist.
const Form* UserFormNamed(const std::vector<Form>& forms, std::u16string_view name) {
  // A built-in name is refused before any lookup, so SetForm or DeleteForm on "letter" fails with
  // ERROR_INVALID_PARAMETER rather than ERROR_INVALID_FORM_NAME.
  if (IsBuiltinName(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const Form* form = FindForm(forms, name);
  if (!form) SetLastError(ERROR_INVALID_FORM_NAME);
  return form;
}

// Checks common to AddForm and SetForm; sets the last error.
bool CheckFormRecord(const std::shared_ptr<PrinterHandle>& printer, DWORD level, const FORM_INFO_1W* form) {
  // A null printer returns false with no error set here.
  if (!printer) return false;
  // The order of the checks decides which error a caller sees: a non-admin passing level 2 gets
  // ERROR_INVALID_LEVEL, not ERROR_ACCESS_DENIED.
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return false;
  }
  if (!form || !form->pName || !*form->pName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!UserIsAdmin()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // Only FORM_USER is accepted, so a caller cannot create or change a form flagged as built-in.
  if (form->Flags != FORM_USER) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // A zero or negative width or height fails; the imageable area is stored as given.
  if (form->Size.cx <= 0 || form->Size.cy <= 0) {
    SetLastError(ERROR_INVALID_FORM_SIZE);
    return false;
  }
  return true;
}

// Writes the form as a REG_BINARY value named after the form, in the StoredForm layout UserForms
// reads back, always flagged FORM_USER; true when StatusResult accepts the registry status.
bool StoreForm(std::u16string_view name, const FORM_INFO_1W* form, DWORD ordinal) {
  StoredForm stored{form->Size.cx, form->Size.cy, form->ImageableArea, ordinal, FORM_USER};
  registry::ValueData value;
  value.type = REG_BINARY;
  value.data.assign(reinterpret_cast<BYTE*>(&stored), reinterpret_cast<BYTE*>(&stored) + sizeof stored);
  LONG status = registry::SetValue(kHive, FormsKey(), name, value);
  return StatusResult(status) != FALSE;
}

}  // namespace
}  // namespace winplat::spooler

using namespace winplat::spooler;

BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  auto printer = LookupPrinter(hPrinter);
  if (!printer) return FALSE;
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!pcbNeeded || !pcReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto forms = AllForms();
  // Fixed records come first and strings after them: with the 50 built-ins and no user forms, the
  // string area starts at 50 * sizeof(FORM_INFO_1W).
  DWORD fixed = static_cast<DWORD>(forms.size() * sizeof(FORM_INFO_1W));
  // This first pass packs into no buffer, only to learn the size; *pcbNeeded is set before the
  // buffer check so a caller whose buffer is null or too small can call again with that size.
  RecordPacker measure(nullptr, 0, fixed);
  for (const auto& f : forms) measure.String(f.name);
  *pcbNeeded = measure.Used();
  *pcReturned = 0;
  if (!pForm || cbBuf < measure.Used()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  RecordPacker pack(pForm, cbBuf, fixed);
  auto* out = reinterpret_cast<FORM_INFO_1W*>(pForm);
  for (size_t i = 0; i < forms.size(); ++i) {
    // Each record is copied whole, then its pName is pointed at the copy of the name packed into
    // the same buffer.
    out[i] = forms[i].info;
    out[i].pName = pack.String(forms[i].name);
  }
  *pcReturned = static_cast<DWORD>(forms.size());
  return TRUE;
}

BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm) {
  auto printer = LookupPrinter(hPrinter);
  auto* form = reinterpret_cast<const FORM_INFO_1W*>(pForm);
  if (!CheckFormRecord(printer, Level, form)) return FALSE;
  auto forms = AllForms();
  // The name is looked up across built-in and user forms without case, so adding "a4" fails with
  // ERROR_FILE_EXISTS.
  if (FindForm(forms, winplat::WideView(form->pName))) {
    SetLastError(ERROR_FILE_EXISTS);
    return FALSE;
  }
  // The new form goes after every stored one: with user ordinals 1 and 3 it gets 4; with none, the
  // built-ins' 0 gives 1.
  DWORD ordinal = 1;
  for (const auto& f : forms) ordinal = std::max(ordinal, f.ordinal + 1);
  return StoreForm(winplat::WideView(form->pName), form, ordinal);
}

BOOL WINAPI SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm) {
  auto printer = LookupPrinter(hPrinter);
  auto* form = reinterpret_cast<const FORM_INFO_1W*>(pForm);
  if (!CheckFormRecord(printer, Level, form)) return FALSE;
  if (!pFormName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto forms = UserForms();
  const Form* existing = UserFormNamed(forms, winplat::WideView(pFormName));
  if (!existing) return FALSE;
  // The name comes from pFormName, not the record: the value is rewritten under its stored name
  // and ordinal, so the form keeps its place in the enumeration.
  return StoreForm(existing->name, form, existing->ordinal);
}

BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName) {
  auto printer = LookupPrinter(hPrinter);
  if (!printer) return FALSE;
  if (!pFormName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!UserIsAdmin()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto forms = UserForms();
  const Form* existing = UserFormNamed(forms, winplat::WideView(pFormName));
  if (!existing) return FALSE;
  // Deleted under the name as stored, which may differ in case from pFormName.
  LONG status = winplat::registry::DeleteValue(kHive, FormsKey(), existing->name);
  return StatusResult(status);
}

BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded) {
  auto printer = LookupPrinter(hPrinter);
  if (!printer) return FALSE;
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!pFormName || !pcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto forms = AllForms();
  const Form* form = FindForm(forms, winplat::WideView(pFormName));
  if (!form) {
    SetLastError(ERROR_INVALID_FORM_NAME);
    return FALSE;
  }
  DWORD count = 0;
  // One record packed through PackList; the callback copies only when at is not null, and count is
  // discarded because GetForm reports no count.
  return PackList(1, sizeof(FORM_INFO_1W), pForm, cbBuf, pcbNeeded, &count, [&](RecordPacker& pack, size_t, BYTE* at) {
    FORM_INFO_1W info = form->info;
    info.pName = pack.String(form->name);
    if (at) std::memcpy(at, &info, sizeof info);
  });
}
