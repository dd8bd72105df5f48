// The watermark list and its sections of the list file "RV44xWM.dat": [Watermarks] with the
// count, then one [ItemN] per item in list order.
#include <cstring>
#include <cwctype>

#include "rv442ui.h"

WATERMARK WatermarkList[WATERMARK_SLOTS];
WORD WatermarkCount;
WORD LastWatermark;

namespace {

#define WATERMARK_VALUE_CHARS 512
#define WATERMARK_FIELDS 11

const WCHAR ListFileName[] = u"RV44xWM.dat";
const WCHAR WatermarksSection[] = u"Watermarks";
const WCHAR CountKey[] = u"NumberOfItems";

// Like _wtoi: leading blanks, a sign and digits; saturates instead of wrapping.
long long ParseNumber(LPCWSTR s) {
  while (*s == u' ' || *s == u'\t') ++s;
  bool negative = *s == u'-';
  if (*s == u'-' || *s == u'+') ++s;
  long long v = 0;
  for (; *s >= u'0' && *s <= u'9'; ++s)
    if (v < 0x7FFFFFFF) v = v * 10 + (*s - u'0');
  return negative ? -v : v;
}

long long Clamp(long long v, long long lo, long long hi) { return v < lo ? lo : v > hi ? hi : v; }

// "|" separates the fields, "%" introduces an escape and a line break would end the file's
// line: a text carries them as %7C, %25, %0D and %0A.
const struct {
  WCHAR c;
  WCHAR escape[4];
} Escapes[] = {{u'|', u"%7C"}, {u'%', u"%25"}, {u'\r', u"%0D"}, {u'\n', u"%0A"}};

void AppendEscaped(LPWSTR out, int* at, int chars, LPCWSTR text, int capacity) {
  for (int i = 0; i < capacity && text[i]; ++i) {
    const WCHAR* piece = nullptr;
    for (const auto& e : Escapes)
      if (text[i] == e.c) piece = e.escape;
    int n = piece ? 3 : 1;
    if (*at + n >= chars) break;
    if (piece) {
      memcpy(out + *at, piece, 3 * sizeof(WCHAR));
    } else {
      out[*at] = text[i];
    }
    *at += n;
  }
  out[*at] = 0;
}

void AppendText(LPWSTR out, int* at, int chars, LPCWSTR text) {
  for (; *text && *at + 1 < chars; ++text) out[(*at)++] = *text;
  out[*at] = 0;
}

void AppendNumber(LPWSTR out, int* at, int chars, long long v) {
  WCHAR digits[24];
  wsprintfW(digits, u"|%d", static_cast<int>(v));
  AppendText(out, at, chars, digits);
}

// Other percent signs are kept as they stand.
void DecodeText(LPCWSTR piece, int length, LPWSTR out, int capacity) {
  int n = 0;
  for (int i = 0; i < length && n < capacity - 1; ++i) {
    WCHAR c = piece[i];
    if (c == u'%' && i + 2 < length)
      for (const auto& e : Escapes)
        if (piece[i + 1] == e.escape[1] && (piece[i + 2] | 0x20) == (e.escape[2] | 0x20)) {
          c = e.c;
          i += 2;
          break;
        }
    out[n++] = c;
  }
  while (n < capacity) out[n++] = 0;
}

void SectionName(LPWSTR out, LPCWSTR prefix, int n) { wsprintfW(out, u"%s%d", prefix, n); }

// The used slot whose Next is the slot, or -1.
int PredecessorOf(int slot) {
  for (int i = 0; i < WATERMARK_SLOTS; ++i)
    if (WatermarkList[i].Used && WatermarkList[i].Next == slot) return i;
  return -1;
}

// The last item of the chain, found by walking it (at most one step per slot).
int ChainTail(void) {
  int tail = 0;
  for (int steps = 0; steps < WATERMARK_SLOTS; ++steps) {
    int next = WatermarkList[tail].Next;
    if (next <= 0 || next >= WATERMARK_SLOTS || !WatermarkList[next].Used) break;
    tail = next;
  }
  return tail;
}

void RepaintPreview(HWND page) { InvalidateRect(GetDlgItem(page, IDC_WATERMARK_PREVIEW), nullptr, TRUE); }

}  // namespace

BOOL NamesNoWatermark(LPCWSTR name, LPCWSTR noneName) {
  BOOL blank = TRUE;
  for (int i = 0; i < WATERMARK_CHARS && name[i] && blank; ++i) blank = std::iswspace(static_cast<wint_t>(name[i])) != 0;
  return blank || (noneName && lstrcmpW(name, noneName) == 0);
}

BOOL HoldsLineBreak(LPCWSTR name) {
  for (int i = 0; i < WATERMARK_CHARS && name[i]; ++i)
    if (name[i] == u'\r' || name[i] == u'\n') return TRUE;
  return FALSE;
}

BOOL GetWatermarkListPath(LPWSTR path) {
  WCHAR folder[MAX_PATH] = {};
  if (!GetDriverDirectory(folder, sizeof folder)) return FALSE;
  if (lstrlenW(folder) + lstrlenW(ListFileName) >= MAX_PATH) return FALSE;
  lstrcpyW(path, folder);
  lstrcatW(path, ListFileName);
  return TRUE;
}

BOOL WriteProfileText(LPCWSTR section, LPCWSTR key, LPCWSTR text, LPCWSTR file) {
  int n = lstrlenW(text);
  auto blank = [](WCHAR c) { return c == u' ' || c == u'\t'; };
  bool quote = n > 0 && (blank(text[0]) || blank(text[n - 1]) ||
                         (n >= 2 && (text[0] == u'"' || text[0] == u'\'') && text[n - 1] == text[0]));
  if (!quote) return WritePrivateProfileStringW(section, key, text, file);
  WCHAR quoted[MAX_PATH + 3];
  quoted[0] = u'"';
  lstrcpynW(quoted + 1, text, MAX_PATH);
  lstrcatW(quoted, u"\"");
  return WritePrivateProfileStringW(section, key, quoted, file);
}

void FormatWatermarkFields(const WATERMARK* item, LPWSTR value, int chars) {
  int at = 0;
  value[0] = 0;
  AppendNumber(value, &at, chars, item->Spare1);
  AppendText(value, &at, chars, u"|");
  AppendEscaped(value, &at, chars, item->Text, WATERMARK_CHARS);
  AppendNumber(value, &at, chars, item->GreyPercent);
  AppendText(value, &at, chars, u"|");
  AppendEscaped(value, &at, chars, item->FaceName, WATERMARK_CHARS);
  AppendNumber(value, &at, chars, item->PointSize);
  AppendNumber(value, &at, chars, item->Spare2);
  AppendNumber(value, &at, chars, item->X);
  AppendNumber(value, &at, chars, item->Y);
  AppendNumber(value, &at, chars, item->Style);
  AppendNumber(value, &at, chars, item->PositionKind);
  AppendNumber(value, &at, chars, item->Angle);
}

void ParseWatermarkFields(LPCWSTR value, PWATERMARK item) {
  // The pieces between the bars, each in its place: an empty text or face name is an empty
  // piece and the fields after it stay where they are. The value opens with a bar.
  LPCWSTR start[WATERMARK_FIELDS] = {};
  int length[WATERMARK_FIELDS] = {};
  int fields = 0;
  LPCWSTR p = *value == u'|' ? value + 1 : value;
  while (*p && fields < WATERMARK_FIELDS) {
    LPCWSTR end = p;
    while (*end && *end != u'|') ++end;
    start[fields] = p;
    length[fields++] = static_cast<int>(end - p);
    if (!*end) break;
    p = end + 1;
  }
  long long number[WATERMARK_FIELDS] = {};
  for (int i = 0; i < fields; ++i) {
    WCHAR digits[16] = {};
    lstrcpynW(digits, start[i], length[i] + 1 < 16 ? length[i] + 1 : 16);
    number[i] = ParseNumber(digits);
  }
  item->Spare1 = static_cast<WORD>(number[0]);
  DecodeText(start[1] ? start[1] : u"", length[1], item->Text, WATERMARK_CHARS);
  item->GreyPercent = static_cast<WORD>(Clamp(number[2], 0, 100));
  DecodeText(start[3] ? start[3] : u"", length[3], item->FaceName, WATERMARK_CHARS);
  item->PointSize = static_cast<WORD>(Clamp(static_cast<WORD>(number[4]), WATERMARK_SIZE_MIN, WATERMARK_SIZE_MAX));
  item->Spare2 = static_cast<WORD>(number[5]);
  item->X = static_cast<INT>(Clamp(number[6], -WATERMARK_OFFSET_LIMIT, WATERMARK_OFFSET_LIMIT));
  item->Y = static_cast<INT>(Clamp(number[7], -WATERMARK_OFFSET_LIMIT, WATERMARK_OFFSET_LIMIT));
  item->Style = static_cast<WORD>(number[8]);
  item->PositionKind = static_cast<WORD>(number[9]);
  WORD angle = static_cast<WORD>(number[10]);
  item->Angle = angle > WATERMARK_ANGLE_MAX ? 0 : angle;
}

void LoadWatermarkList(LPCWSTR noneName) {
  for (int i = 0; i < WATERMARK_SLOTS; ++i) {
    memset(&WatermarkList[i], 0, sizeof WatermarkList[i]);
    WatermarkList[i].Next = -1;
  }
  WCHAR file[MAX_PATH];
  BOOL haveFile = GetWatermarkListPath(file);
  // A count outside the slots would link through slots that do not exist.
  int count = haveFile ? static_cast<int>(GetPrivateProfileIntW(WatermarksSection, CountKey, 0, file)) : 0;
  WatermarkCount = static_cast<WORD>(Clamp(count, 1, WATERMARK_SLOTS));

  WATERMARK& none = WatermarkList[0];
  none.Used = 1;
  CopyStringZeroFill(none.Name, noneName, WATERMARK_CHARS);
  none.GreyPercent = 25;
  CopyStringZeroFill(none.FaceName, u"Arial", WATERMARK_CHARS);
  none.PointSize = 72;
  none.PositionKind = WATERMARK_AT_ANGLE;
  none.Angle = 45;

  for (int n = 1; n < WATERMARK_SLOTS && n < WatermarkCount; ++n) {
    WCHAR section[24], value[WATERMARK_VALUE_CHARS];
    SectionName(section, u"Item", n);
    WATERMARK& item = WatermarkList[n];
    GetPrivateProfileStringW(section, u"Name", u"", value, WATERMARK_VALUE_CHARS, file);
    CopyStringZeroFill(item.Name, value, WATERMARK_CHARS);
    GetPrivateProfileStringW(section, u"Watermark", u"", value, WATERMARK_VALUE_CHARS, file);
    ParseWatermarkFields(value, &item);
    // A name of blanks only, or the name of no watermark, would stand in the list for what it
    // is not, and one with a line break (a bare CR an editor left) cannot be written back: the
    // item is named after its text, as the editor names it, unless the text could not be saved
    // as a name either.
    if (NamesNoWatermark(item.Name, noneName) || HoldsLineBreak(item.Name)) {
      BOOL usable = !NamesNoWatermark(item.Text, noneName) && !HoldsLineBreak(item.Text);
      CopyStringZeroFill(item.Name, usable ? item.Text : u"Watermark", WATERMARK_CHARS);
    }
    item.Used = 1;
    WatermarkList[n - 1].Next = n;
  }
}

void SaveWatermarkList(void) {
  WCHAR file[MAX_PATH];
  if (!GetWatermarkListPath(file)) return;
  // The items of the chain in list order; the count written is theirs, so that the reader
  // never goes past what was written.
  int order[WATERMARK_SLOTS], items = 0;
  for (int slot = WatermarkList[0].Next; slot > 0 && slot < WATERMARK_SLOTS && WatermarkList[slot].Used && items < WATERMARK_SLOTS - 1;
       slot = WatermarkList[slot].Next)
    order[items++] = slot;
  WatermarkCount = static_cast<WORD>(items + 1);
  WCHAR count[12];
  wsprintfW(count, u"%d", items + 1);
  WritePrivateProfileStringW(WatermarksSection, CountKey, count, file);
  WritePrivateProfileStringW(u"Item0", u"Name", u"(none)", file);
  WritePrivateProfileStringW(u"Item0", u"Watermark", u"", file);
  // A section that could not be written would be read with an older item: the next item
  // takes its number, and the count covers only what was written.
  int written = 0;
  for (int i = 0; i < items; ++i) {
    WCHAR section[24], value[WATERMARK_VALUE_CHARS];
    SectionName(section, u"Item", written + 1);
    FormatWatermarkFields(&WatermarkList[order[i]], value, WATERMARK_VALUE_CHARS);
    if (WriteProfileText(section, u"Name", WatermarkList[order[i]].Name, file) &&
        WritePrivateProfileStringW(section, u"Watermark", value, file))
      ++written;
  }
  if (written < items) {
    wsprintfW(count, u"%d", written + 1);
    WritePrivateProfileStringW(WatermarksSection, CountKey, count, file);
  }
}

int FindEntryOfSlot(HWND list, BOOL combo, int slot) {
  int entries = static_cast<int>(SendMessageW(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
  for (int i = 0; i < entries; ++i)
    if (static_cast<int>(SendMessageW(list, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == slot)
      return i;
  return -1;
}

int SelectedSlot(HWND list, BOOL combo) {
  LRESULT entry = SendMessageW(list, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
  if (entry < 0) return -1;
  return static_cast<int>(SendMessageW(list, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(entry), 0));
}

void AddWatermarkItem(HWND page, const WATERMARK* source) {
  int slot = 1;
  while (slot < WATERMARK_SLOTS && WatermarkList[slot].Used) ++slot;
  if (slot >= WATERMARK_SLOTS) return;
  WATERMARK& item = WatermarkList[slot];
  item = *source;
  item.Used = 1;
  item.Spare1 = 0;
  item.Next = -1;
  int tail = ChainTail();
  WatermarkList[tail].Next = slot;
  LastWatermark = static_cast<WORD>(slot);

  HWND list = GetDlgItem(page, IDC_WATERMARK_LIST);
  LRESULT entry = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.Name));
  if (entry >= 0) {
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(entry), slot);
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  }
  if (++WatermarkCount >= WATERMARK_SLOTS) EnableWindow(GetDlgItem(page, IDC_WATERMARK_NEW), FALSE);
  RepaintPreview(page);
}

void RemoveWatermarkItem(HWND page, PWATERMARK edited) {
  HWND list = GetDlgItem(page, IDC_WATERMARK_LIST);
  LRESULT entry = SendMessageW(list, LB_GETCURSEL, 0, 0);
  int slot = SelectedSlot(list, FALSE);
  if (slot <= 0 || slot >= WATERMARK_SLOTS || !WatermarkList[slot].Used) return;
  int before = PredecessorOf(slot);
  if (before < 0) return;
  WATERMARK& item = WatermarkList[slot];
  item.Used = 0;
  WatermarkList[before].Next = item.Next;
  item.Next = -1;
  if (LastWatermark == slot) LastWatermark = static_cast<WORD>(before);

  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(entry), 0);
  // "(none)" need not sort first: it is found by its slot.
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(FindEntryOfSlot(list, FALSE, 0)), 0);
  if (WatermarkCount-- >= WATERMARK_SLOTS) EnableWindow(GetDlgItem(page, IDC_WATERMARK_NEW), TRUE);
  EnableWindow(GetDlgItem(page, IDC_WATERMARK_REMOVE), FALSE);
  EnableWindow(GetDlgItem(page, IDC_WATERMARK_EDIT), FALSE);
  // The preview shows what is selected: no watermark.
  if (edited) *edited = WatermarkList[0];
  RepaintPreview(page);
}
