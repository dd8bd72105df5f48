/*
 * Looks up paper, bin, media and resolution rows in the printer's tables and turns a device mode
 * into the pixel geometry of a page. Each scan ends at a row whose id is 0, and only rows whose
 * enabled field is 1 match. ComputePageGeometry starts from a paper row or a user size, subtracts
 * the margins, converts 0.01 mm to pixels at the row's dpi, applies the job scale and centres the
 * printable area on the paper.
 */
#include "enable/page_geometry.h"

#include <cstdint>
#include <cstring>

namespace {

// Fall-back rows: A4, automatic source, plain paper, 600 dpi.
constexpr int kFallbackPaperRow = 1;
constexpr int kFallbackBinRow = 0;
constexpr int kFallbackMediaRow = 0;

// Rounds down to a multiple of 32: 4724 becomes 4704.
DWORD RoundDown32(DWORD v) { return v & ~31u; }

}  // namespace

const PAPER_ROW* FindPaperRow(WORD paperId) {
  for (int i = 0; PaperTable[i].PaperId != 0; ++i)
    if (PaperTable[i].PaperEnabled == 1 && PaperTable[i].PaperId == paperId) return &PaperTable[i];
  return &PaperTable[kFallbackPaperRow];
}

const BIN_ROW* FindBinRow(WORD sourceId) {
  for (int i = 0; BinTable[i].BinId != 0; ++i)
    if (BinTable[i].BinEnabled == 1 && BinTable[i].BinId == sourceId) return &BinTable[i];
  return &BinTable[kFallbackBinRow];
}

const MEDIA_ROW* FindMediaRow(WORD mediaId) {
  // Unlike the other scans, this one also stops at the first row whose MediaEnabled is 0.
  for (int i = 0; MediaTable[i].MediaId != 0 && MediaTable[i].MediaEnabled != 0; ++i)
    if (MediaTable[i].MediaEnabled == 1 && MediaTable[i].MediaId == mediaId) return &MediaTable[i];
  return &MediaTable[kFallbackMediaRow];
}

// Matches dmPrintQuality against XDpi only; a null device mode or no match gives RESOLUTION_600.
DWORD ResolutionIdFromDevmode(const DEVMODEW* dm) {
  if (dm) {
    for (int i = 0; ResolutionTable[i].ResolutionId != 0; ++i)
      if (ResolutionTable[i].Enabled == 1 && ResolutionTable[i].XDpi == dm->dmPrintQuality)
        return ResolutionTable[i].ResolutionId;
  }
  return RESOLUTION_600;
}

const RESOLUTION_ROW* FindResolutionRow(DWORD resolutionId) {
  const RESOLUTION_ROW* fallback = nullptr;
  for (int i = 0; ResolutionTable[i].ResolutionId != 0; ++i) {
    if (ResolutionTable[i].Enabled != 1) continue;
    if (ResolutionTable[i].ResolutionId == resolutionId) return &ResolutionTable[i];
    if (ResolutionTable[i].ResolutionId == RESOLUTION_600) fallback = &ResolutionTable[i];
  }
  // The last resort indexes the table by id minus one, row 2, so the 600 row must sit there.
  return fallback ? fallback : &ResolutionTable[RESOLUTION_600 - 1];
}

BOOL IsLongEdgeFeed(WORD paperId, LONG width, LONG length) {
  if (paperId < 256) {
    switch (paperId) {
      case 1: case 6: case 7: case 9: case 11: case 13: case 20: case 27: case 28: case 37:
        return TRUE;
      default:
        return FALSE;
    }
  }
  if (paperId == 260) return TRUE;
  // For other ids the size decides: a portrait sheet up to 2970 long and at least 1480 wide, such
  // as 2100 by 2970, counts as long-edge fed.
  return width < length && length <= 2970 && width >= 1480;
}

BOOL IsUserPaperSize(WORD paperId) { return paperId == 0 || paperId == 256 || paperId >= 266; }

void ComputePageGeometry(const DEVMODEW* dm, DWORD resolutionId, LONG scale, PAGE_GEOMETRY* out) {
  // A non-positive scale is treated as 100 %.
  if (scale <= 0) scale = 100;
  const RESOLUTION_ROW* resolution = FindResolutionRow(resolutionId);
  const uint64_t xdpi = resolution->XDpi, ydpi = resolution->YDpi;
  const WORD paperId = static_cast<WORD>(dm->dmPaperSize);

  DWORD printableW, printableH;
  if (IsUserPaperSize(paperId)) {
    memset(out, 0, sizeof(*out));
    // Device mode sizes are in 0.1 mm and are multiplied by 10 to get 0.01 mm; non-positive ones
    // become 0.
    out->PaperWidth = dm->dmPaperWidth > 0 ? static_cast<DWORD>(dm->dmPaperWidth) * 10 : 0;
    out->PaperHeight = dm->dmPaperLength > 0 ? static_cast<DWORD>(dm->dmPaperLength) * 10 : 0;
    out->PaperCode = PAPER_CODE_CUSTOM;
    printableW = out->PaperWidth > 1000 ? out->PaperWidth - 1000 : 0;
    printableH = out->PaperHeight > 1000 ? out->PaperHeight - 1000 : 0;
  } else {
    const PAPER_ROW* row = FindPaperRow(paperId);
    // A whole-row copy, which the layout assertions in the header make valid.
    memcpy(out, row, sizeof(*out));
    // Margins are totals over both sides: 1000 gives 5 mm per side, and 2000 for the envelope.
    const DWORD margins = row->PaperId == PAPER_ENVELOPE ? 2000 : 1000;
    printableW = out->PaperWidth > margins ? out->PaperWidth - margins : 0;
    printableH = out->PaperHeight > margins ? out->PaperHeight - margins : 0;
  }
  // The requested id replaces the row's, even when the row is the fall-back.
  out->PaperId = paperId;

  // For an A4 width, 21000 less 1000 at 600 dpi gives 20000 * 600 / 2540 = 4724, rounded down to
  // 4704.
  out->outXPhys = RoundDown32(static_cast<DWORD>(printableW * xdpi / 2540));
  out->outYPhys = RoundDown32(static_cast<DWORD>(printableH * ydpi / 2540));
  // The paper size is truncated to 0.1 mm, then scaled: 2100 * 600 * 100 / 25400 gives 4960.
  out->PaperWidthPx = static_cast<DWORD>(static_cast<double>(out->PaperWidth / 10) * xdpi * scale / 25400.0);
  out->PaperHeightPx = static_cast<DWORD>(static_cast<double>(out->PaperHeight / 10) * ydpi * scale / 25400.0);

  out->xPhys = out->outXPhys;
  out->yPhys = out->outYPhys;
  if (scale != 100) {
    out->xPhys = static_cast<DWORD>(static_cast<uint64_t>(out->outXPhys) * scale / 100);
    out->yPhys = static_cast<DWORD>(static_cast<uint64_t>(out->outYPhys) * scale / 100);
  }
  if (resolution->ResolutionId == RESOLUTION_1200) {
    out->xPhys &= ~1u;
    out->yPhys &= ~1u;
  }
  // Centres the printable area: (4960 - 4704) / 2 = 128.
  out->OffsetX = (static_cast<LONG>(out->PaperWidthPx) - static_cast<LONG>(out->xPhys)) / 2;
  out->OffsetY = (static_cast<LONG>(out->PaperHeightPx) - static_cast<LONG>(out->yPhys)) / 2;
}

void CustomPaperSizeInPixels(DWORD resolutionId, const PAGE_GEOMETRY* geometry, LONG* width, LONG* height) {
  // The size is always converted at 100 %: a width of 29700 becomes 28900, and 2890 * 600 * 100 /
  // 25400 gives 6826 at 600 dpi.
  auto fit = [](DWORD v) -> DWORD {
    if (v > 28900 && v <= 29700) return 28900;
    if (v > 41000 && v <= 42000) return 41000;
    return v;
  };
  const RESOLUTION_ROW* resolution = FindResolutionRow(resolutionId);
  const DWORD w = fit(geometry->PaperWidth), h = fit(geometry->PaperHeight);
  *width = static_cast<LONG>(static_cast<double>(w / 10) * resolution->XDpi * 100 / 25400.0);
  *height = static_cast<LONG>(static_cast<double>(h / 10) * resolution->YDpi * 100 / 25400.0);
}
