// Border lines of N-up and booklet sheets, solid or dashed, drawn into the strip rows in
// printer polarity (1 = black). Neighbouring pages share one line.
#include "nup/nup_compose.h"

namespace {

// 1 bits drawn, most significant first, repeated along the line.
const BYTE kDash300[] = {0xFF, 0xFF, 0x00, 0x00};
const BYTE kDash600[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
const BYTE kDash1200[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

const BYTE* g_dash = kDash600;  // one job per process
DWORD g_dashBytes = sizeof kDash600;

bool DashBit(DWORD i) {
  i %= 8 * g_dashBytes;
  return (g_dash[i / 8] >> (7 - i % 8)) & 1;
}

void SetPixel(LPBYTE row, DWORD x) { row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8)); }

}  // namespace

void SelectDashPattern(DWORD resolutionId) {
  switch (resolutionId) {
    case RESOLUTION_300:
      g_dash = kDash300;
      g_dashBytes = sizeof kDash300;
      break;
    case RESOLUTION_1200:
      g_dash = kDash1200;
      g_dashBytes = sizeof kDash1200;
      break;
    default:
      g_dash = kDash600;
      g_dashBytes = sizeof kDash600;
  }
}

void DrawHorizontalBorder(LPBYTE row, DWORD rowBits, DWORD x, DWORD length, DWORD style) {
  if (style != NUP_BORDER_SOLID && style != NUP_BORDER_DASHED) return;
  if (x >= rowBits) return;
  if (length > rowBits - x) length = rowBits - x;
  // Whole bytes at once; the partial first and last bytes keep the pixels outside the line.
  for (DWORD at = x; at < x + length;) {
    const DWORD byte = at / 8, from = at % 8;
    const DWORD to = (x + length - byte * 8) < 8 ? x + length - byte * 8 : 8;
    const BYTE mask = static_cast<BYTE>((0xFF >> from) & (0xFF << (8 - to)));
    const BYTE line = style == NUP_BORDER_SOLID ? 0xFF : g_dash[byte % g_dashBytes];
    row[byte] = static_cast<BYTE>((row[byte] & ~mask) | (line & mask));
    at = byte * 8 + to;
  }
}

void DrawVerticalBorder(LPBYTE rows, DWORD x, DWORD lines, DWORD rowBytes, DWORD phase, DWORD style) {
  if ((style != NUP_BORDER_SOLID && style != NUP_BORDER_DASHED) || x >= 8 * rowBytes) return;
  for (DWORD j = 0; j < lines; ++j)
    if (style == NUP_BORDER_SOLID || DashBit(phase + j)) SetPixel(rows + static_cast<SIZE_T>(j) * rowBytes, x);
}

void DrawSlotBorder(PDEV* pdev, LPBYTE rows, DWORD pageBytes, DWORD lines, DWORD rowBytes, DWORD flags) {
  if (!(flags & (NUP_BORDER_FIRST | NUP_BORDER_SECOND)) || lines == 0 || pageBytes == 0) return;
  const DWORD style = pdev->BorderStyle, bits = 8 * (pageBytes < rowBytes ? pageBytes : rowBytes);
  DrawVerticalBorder(rows, 0, lines, rowBytes, pdev->NupLinesDone, style);
  DrawVerticalBorder(rows, bits - 1, lines, rowBytes, pdev->NupLinesDone, style);
  if (flags & NUP_BORDER_TOP) DrawHorizontalBorder(rows, 8 * rowBytes, 0, bits, style);
  if (flags & NUP_BORDER_BOTTOM)
    DrawHorizontalBorder(rows + static_cast<SIZE_T>(lines - 1) * rowBytes, 8 * rowBytes, 0, bits, style);
}

void DrawRowBorders(PDEV* pdev, LPBYTE rows, DWORD lines, DWORD rowBytes, DWORD n, DWORD slotWidth, DWORD flags,
                    const int* slots, const int* previous) {
  if (lines == 0 || n == 0) return;
  const DWORD style = pdev->BorderStyle, rowBits = 8 * rowBytes, W = slotWidth;
  DWORD first = 0, end = lines;
  if (flags & NUP_BORDER_TOP) {
    for (DWORD i = 0; i < n; ++i)
      if (slots[i] != NUP_EMPTY || previous[i] != NUP_EMPTY) DrawHorizontalBorder(rows, rowBits, i * W, W, style);
    first = 1;
  }
  if (flags & NUP_BORDER_BOTTOM) end = lines - 1;
  if (end > first) {
    LPBYTE body = rows + static_cast<SIZE_T>(first) * rowBytes;
    const DWORD phase = pdev->NupLinesDone + first;
    for (DWORD i = 0; i < n; ++i)
      if (slots[i] != NUP_EMPTY || (i > 0 && slots[i - 1] != NUP_EMPTY))
        DrawVerticalBorder(body, i * W, end - first, rowBytes, phase, style);
    if (slots[n - 1] != NUP_EMPTY) DrawVerticalBorder(body, n * W - 1, end - first, rowBytes, phase, style);
  }
  if (flags & NUP_BORDER_BOTTOM) {
    LPBYTE last = rows + static_cast<SIZE_T>(lines - 1) * rowBytes;
    for (DWORD i = 0; i < n; ++i)
      if (slots[i] != NUP_EMPTY) DrawHorizontalBorder(last, rowBits, i * W, W, style);
  }
}
