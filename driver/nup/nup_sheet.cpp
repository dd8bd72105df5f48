// Composing a sheet: slot rows read back from the N-up file and placed side by side or one
// after the other in the strip buffer, border lines drawn, full strips sent as bands.
#include <cstring>

#include "band/band_pipeline.h"
#include "nup/nup_compose.h"
#include "spool/spool_file.h"

namespace {

// The pair composed last, whose bottom line a 4-up sheet's lower row shares. One job per
// process.
int g_lastPair[2] = {NUP_EMPTY, NUP_EMPTY};

// The strip for the duration of a composition.
struct Strip {
  PDEV* pdev;
  LPBYTE bits;
  explicit Strip(PDEV* p)
      : pdev(p),
        bits(p->NupStripBuffer && p->NupRowBytes && p->NupStripLines ? static_cast<LPBYTE>(GlobalLock(p->NupStripBuffer))
                                                                     : nullptr) {}
  ~Strip() {
    if (bits) GlobalUnlock(pdev->NupStripBuffer);
  }
  LPBYTE FreeRows() const {
    return bits + static_cast<SIZE_T>(pdev->NupStripLines - pdev->NupLinesLeft) * pdev->NupRowBytes;
  }
  // Sends the strip's rows when it is full, or when asked to at the sheet's end, and starts
  // it again at its top, cleared.
  void SendIf(bool force) {
    const DWORD rows = pdev->NupStripLines - pdev->NupLinesLeft;
    if (rows == 0 || (!force && pdev->NupLinesLeft != 0)) return;
    SendStrip(pdev, bits, rows);
    memset(bits, 0, NUP_STRIP_BYTES);
    pdev->NupLinesLeft = pdev->NupStripLines;
  }
};

// Reads rows of a slot, at most lines, into one block; the rows that arrived.
DWORD ReadRows(HFILE file, const NUP_SLOT* slot, DWORD from, DWORD lines, LPBYTE* block) {
  *block = nullptr;
  if (file == 0 || file == HFILE_ERROR || slot->RowBytes == 0 || from >= slot->Lines) return 0;
  if (lines > slot->Lines - from) lines = slot->Lines - from;
  const LONG at = static_cast<LONG>(slot->FileOffset + from * slot->RowBytes);
  const UINT bytes = lines * slot->RowBytes;
  *block = static_cast<LPBYTE>(LocalAlloc(LMEM_FIXED, bytes));
  if (!*block || _llseek(file, at, FILE_BEGIN) != at) return 0;
  const UINT got = _lread(file, *block, bytes);
  return got == static_cast<UINT>(HFILE_ERROR) ? 0 : got / slot->RowBytes;
}

// Pixels 0..width-1 of source to x..x+width-1 of target, within targetBytes.
void PlaceRow(LPBYTE target, DWORD targetBytes, const BYTE* source, DWORD width, DWORD x) {
  if (x >= 8 * targetBytes) return;
  if (width > 8 * targetBytes - x) width = 8 * targetBytes - x;
  const DWORD shift = x % 8, first = x / 8;
  if (shift == 0) {
    DWORD bytes = (width + 7) / 8;
    if (bytes > targetBytes - first) bytes = targetBytes - first;
    memcpy(target + first, source, bytes);
    return;
  }
  for (DWORD i = 0; i < (width + 7) / 8; ++i) {
    const DWORD left = width - 8 * i;  // source pixels from this byte on
    const BYTE keep = left >= 8 ? 0xFF : static_cast<BYTE>(0xFF << (8 - left));
    const BYTE v = source[i] & keep;
    BYTE* d = target + first + i;
    d[0] = static_cast<BYTE>((d[0] & ~(keep >> shift)) | (v >> shift));
    if (first + i + 1 < targetBytes) {
      const BYTE spill = static_cast<BYTE>(keep << (8 - shift));
      d[1] = static_cast<BYTE>((d[1] & ~spill) | static_cast<BYTE>(v << (8 - shift)));
    }
  }
}

// Index of the last page of a row, or slot 0 when the row has none.
int ReferenceSlot(DWORD n, const int* slots) {
  int ref = 0;
  for (DWORD i = 0; i < n; ++i)
    if (slots[i] != NUP_EMPTY) ref = slots[i];
  return ref;
}

bool ValidSlot(int s) { return s >= 0 && s < NUP_SLOTS; }

}  // namespace

void SendStrip(PDEV* pdev, LPBYTE strip, DWORD lines) {
  BAND_DESC desc = {pdev->NupRowBytes * 8, lines, pdev->NupRowBytes, strip, NUP_STRIP_BYTES};
  CheckOutput(pdev, pdev->SpoolPages ? SpoolBandData(pdev, &desc) : WriteBandData(pdev, &desc) > 0);
}

void BufferStripRows(PDEV* pdev, const BYTE* rows, DWORD width, DWORD rowBytes, DWORD lines) {
  (void)width;
  Strip strip(pdev);
  if (!strip.bits) {
    NoteOutputLost(pdev);  // without the strip the sheet's rows go nowhere
    return;
  }
  const DWORD copy = rowBytes < pdev->NupRowBytes ? rowBytes : pdev->NupRowBytes;
  pdev->NupLinesDone += lines;
  while (lines) {
    DWORD k = lines < pdev->NupLinesLeft ? lines : pdev->NupLinesLeft;
    LPBYTE to = strip.FreeRows();
    if (rowBytes == pdev->NupRowBytes) {
      memcpy(to, rows, static_cast<SIZE_T>(k) * rowBytes);
    } else {
      for (DWORD j = 0; j < k; ++j) memcpy(to + static_cast<SIZE_T>(j) * pdev->NupRowBytes, rows + static_cast<SIZE_T>(j) * rowBytes, copy);
    }
    rows += static_cast<SIZE_T>(k) * rowBytes;
    lines -= k;
    pdev->NupLinesLeft -= k;
    strip.SendIf(false);
  }
}

void FlushStrip(PDEV* pdev) {
  Strip strip(pdev);
  if (strip.bits) strip.SendIf(true);
}

void SendBlankStrips(PDEV* pdev) {
  Strip strip(pdev);
  if (!strip.bits) {
    NoteOutputLost(pdev);  // without the strip the sheet's rows go nowhere
    return;
  }
  // The strip is clear beyond its rows: the missing page is as many white rows as the first.
  DWORD lines = pdev->NupSlots[0].Lines;
  while (lines) {
    const DWORD k = lines < pdev->NupLinesLeft ? lines : pdev->NupLinesLeft;
    memset(strip.FreeRows(), 0, static_cast<SIZE_T>(k) * pdev->NupRowBytes);
    lines -= k;
    pdev->NupLinesLeft -= k;
    pdev->NupLinesDone += k;
    strip.SendIf(false);
  }
  strip.SendIf(true);
}

BOOL ReadSlotRowsShifted(HFILE file, LPBYTE target, DWORD targetRowBytes, const NUP_SLOT* slot, DWORD from, DWORD lines,
                         DWORD x) {
  LPBYTE block;
  const DWORD held = slot->RowBytes == 0 || from >= slot->Lines ? 0 : slot->Lines - from;
  const DWORD got = ReadRows(file, slot, from, lines, &block);
  for (DWORD j = 0; j < got; ++j)
    PlaceRow(target + static_cast<SIZE_T>(j) * targetRowBytes, targetRowBytes, block + static_cast<SIZE_T>(j) * slot->RowBytes,
             slot->Width, x);
  if (block) LocalFree(block);
  return got == (lines < held ? lines : held);
}

void ComposeNupSheet(PDEV* pdev, DWORD n, const int* slots, BOOL last, const int* previous) {
  Strip strip(pdev);
  if (!strip.bits) {
    NoteOutputLost(pdev);  // without the strip the sheet's rows go nowhere
    return;
  }
  const NUP_SLOT& ref = pdev->NupSlots[ReferenceSlot(n, slots)];
  const DWORD height = ref.Lines, W = ref.Width;
  for (DWORD done = 0; done < height;) {
    const DWORD k = height - done < pdev->NupLinesLeft ? height - done : pdev->NupLinesLeft;
    LPBYTE rows = strip.FreeRows();
    DWORD x = 0;
    for (DWORD i = 0; i < n; ++i) {
      if (!ValidSlot(slots[i])) {
        x += W;
        continue;
      }
      const NUP_SLOT& slot = pdev->NupSlots[slots[i]];
      CheckOutput(pdev, ReadSlotRowsShifted(pdev->NupFile, rows, pdev->NupRowBytes, &slot, done, k, x));
      x += slot.Width;
    }
    if (pdev->BorderStyle != NUP_BORDER_NONE) {
      if (pdev->Booklet) {
        DrawVerticalBorder(rows, W, k, pdev->NupRowBytes, pdev->NupLinesDone, pdev->BorderStyle);  // the fold
      } else {
        DWORD flags = done == 0 ? NUP_BORDER_TOP : 0;
        if (last && done + k == height) flags |= NUP_BORDER_BOTTOM;
        DrawRowBorders(pdev, rows, k, pdev->NupRowBytes, n, W, flags, slots, previous);
      }
    }
    pdev->NupLinesDone += k;
    pdev->NupLinesLeft -= k;
    done += k;
    strip.SendIf(false);
  }
  if (last) strip.SendIf(true);
}

void ComposeNupPair(PDEV* pdev, int a, int b, BOOL last) {
  const int pair[2] = {a, b};
  const bool own = pdev->Booklet || pdev->PagesPerSheet == 2 || (pdev->PagesPerSheet == 4 && !last);
  const int before[2] = {g_lastPair[0], g_lastPair[1]};
  ComposeNupSheet(pdev, 2, pair, last, own ? pair : before);
  g_lastPair[0] = a;
  g_lastPair[1] = b;
}

void ComposeNupGrid(PDEV* pdev) {
  const DWORD cols = pdev->PagesPerSheet == 4 ? 2 : 3;
  const int lastSlot = static_cast<int>((pdev->PageCount - 1) % pdev->PagesPerSheet);
  const int* placement = GetNupPlacement(pdev);
  int previous[3] = {NUP_EMPTY, NUP_EMPTY, NUP_EMPTY}, row[3];
  for (DWORD r = 0; r < cols; ++r) {
    for (DWORD i = 0; i < cols; ++i) {
      const int s = placement[r * cols + i];
      row[i] = s > lastSlot ? NUP_EMPTY : s;
    }
    ComposeNupSheet(pdev, cols, row, r + 1 == cols, previous);
    memcpy(previous, row, sizeof row);
  }
}

void ComposeSlotsInSequence(PDEV* pdev, int first, int second) {
  Strip strip(pdev);
  if (!strip.bits) {
    NoteOutputLost(pdev);  // without the strip the sheet's rows go nowhere
    return;
  }
  const int order[2] = {first, second};
  const int ref = ValidSlot(second) ? second : ValidSlot(first) ? first : 0;
  const NUP_SLOT& refSlot = pdev->NupSlots[ref];
  const int ender = ValidSlot(second) ? 1 : 0;  // the page that ends the sheet
  const DWORD style = pdev->BorderStyle;
  for (int p = 0; p < 2; ++p) {
    const bool present = ValidSlot(order[p]);
    const NUP_SLOT& slot = present ? pdev->NupSlots[order[p]] : refSlot;
    const DWORD lines = slot.Lines;
    for (DWORD done = 0; done < lines;) {
      const DWORD k = lines - done < pdev->NupLinesLeft ? lines - done : pdev->NupLinesLeft;
      LPBYTE rows = strip.FreeRows();
      if (present) CheckOutput(pdev, ReadSlotRowsShifted(pdev->NupFile, rows, pdev->NupRowBytes, &slot, done, k, 0));
      if (style != NUP_BORDER_NONE && pdev->Booklet) {
        if (p == 0 && done + k == lines)  // the fold
          DrawHorizontalBorder(rows + static_cast<SIZE_T>(k - 1) * pdev->NupRowBytes, 8 * pdev->NupRowBytes, 0,
                               8 * pdev->NupRowBytes, style);
      } else if (style != NUP_BORDER_NONE && present) {
        DWORD flags = p == 0 ? NUP_BORDER_FIRST : NUP_BORDER_SECOND;
        if (done == 0) flags |= NUP_BORDER_TOP;
        if (p == ender && done + k == lines) flags |= NUP_BORDER_BOTTOM;
        DrawSlotBorder(pdev, rows, slot.RowBytes, k, pdev->NupRowBytes, flags);
      }
      pdev->NupLinesDone += k;
      pdev->NupLinesLeft -= k;
      done += k;
      strip.SendIf(false);
    }
  }
  strip.SendIf(true);
}

void ComposeBookletSheet(PDEV* pdev) {
  // Front, then back, of each layout.
  static const int kSides[4][2][2] = {{{3, 0}, {2, 1}}, {{3, 0}, {1, 2}}, {{3, 0}, {1, 2}}, {{0, 3}, {1, 2}}};
  const DWORD layout = pdev->Booklet >= 1 && pdev->Booklet <= 4 ? pdev->Booklet : 1;
  const int pages = static_cast<int>((pdev->PageCount - 1) % 4) + 1;
  const bool sideBySide = IsPortraitRaster(pdev) != FALSE;
  for (int side = 0; side < 2; ++side) {
    int a = kSides[layout - 1][side][0], b = kSides[layout - 1][side][1];
    if (a >= pages) a = NUP_EMPTY;
    if (b >= pages) b = NUP_EMPTY;
    if (side == 1) {
      EndPageOutput(pdev);
      BeginPageOutput(pdev);
    }
    if (sideBySide)
      ComposeNupPair(pdev, a, b, TRUE);
    else
      ComposeSlotsInSequence(pdev, a, b);
  }
}
