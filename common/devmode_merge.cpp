#include <cstring>
#include <initializer_list>

#include "devmode.h"
#include "tables.h"

namespace {

template <size_t N>
void Terminate(WCHAR (&text)[N]) {
  text[N - 1] = 0;
}

DWORD InSet(DWORD value, std::initializer_list<DWORD> allowed, DWORD fallback) {
  for (DWORD a : allowed)
    if (value == a) return value;
  return fallback;
}

WORD Clamp(WORD value, WORD low, WORD high) { return value < low ? low : value > high ? high : value; }

// The renderer acts on any value but 0; the pages show only 1 as on.
DWORD Switch(DWORD value) { return value ? 1 : 0; }

}  // namespace

// A signed private part is taken whole from outside; bring it into the ranges the rest of
// the driver indexes tables and reads strings with.
void SanitizePrivateDevmode(DEVMODE_PRIV* priv) {
  Terminate(priv->Watermark.WatermarkName);
  Terminate(priv->Watermark.WatermarkFace);
  Terminate(priv->Watermark.WatermarkText);
  Terminate(priv->OverlayPath);
  Terminate(priv->PresetName);
  priv->PagesPerSheet = InSet(priv->PagesPerSheet, {1, 2, 4, 9}, 1);
  priv->PageOrder = InSet(priv->PageOrder, {1, 2, 3, 4}, 1);
  priv->BorderStyle = InSet(priv->BorderStyle, {0, 1, 2}, 0);
  priv->WatermarkPages = InSet(priv->WatermarkPages, {0, 1, 2}, 1);
  priv->BackgroundKind = InSet(priv->BackgroundKind, {0, 1}, 0);
  priv->Density = InSet(priv->Density, {0, 1, 2, 3, 4}, 2);
  priv->Watermark.WatermarkDensity = Clamp(priv->Watermark.WatermarkDensity, 0, 100);
  // Size 0 is the empty watermark block of the defaults.
  if (priv->Watermark.WatermarkSize) priv->Watermark.WatermarkSize = Clamp(priv->Watermark.WatermarkSize, 12, 288);
  priv->Watermark.WatermarkStyle = static_cast<WORD>(InSet(priv->Watermark.WatermarkStyle, {0, 1, 2, 3}, 0));
  priv->Watermark.WatermarkAngle = Clamp(priv->Watermark.WatermarkAngle, 0, 360);
  priv->ReverseOrder = Switch(priv->ReverseOrder);
  priv->Poster = Switch(priv->Poster);
  priv->Booklet = Switch(priv->Booklet);
  priv->Economy = Switch(priv->Economy);
  priv->Invert = Switch(priv->Invert);
  priv->Mirror = Switch(priv->Mirror);
  priv->Rotate180 = Switch(priv->Rotate180);
  // A poster takes the whole sheet, as the Layout page offers it in place of a page count and
  // then clears the booklet box; the renderer cannot tile a shared sheet.
  if (priv->Poster) {
    priv->PagesPerSheet = 1;
    priv->Booklet = 0;
  }
}

BOOL MergeDevmode(DRIVER_DEVMODE* dm, const DEVMODEW* incoming) {
  if (!incoming) return TRUE;
  auto* copy = static_cast<DRIVER_DEVMODE*>(LocalAlloc(LPTR, sizeof(DRIVER_DEVMODE)));
  if (!copy) return FALSE;
  memcpy(copy, dm, sizeof(DRIVER_DEVMODE));
  if (ConvertDevmode(incoming, &copy->dmPublic) <= 0) {
    LocalFree(copy);
    return FALSE;
  }
  DEVMODEW* in = &copy->dmPublic;
  DEVMODEW* pub = &dm->dmPublic;

  DEVMODE_PRIV* inPriv = PrivateOf(in);
  if (inPriv->Signature == DRIVER_SIGNATURE) {
    DEVMODE_PRIV* priv = PrivateOf(pub);
    memcpy(priv, inPriv, sizeof(DEVMODE_PRIV));
    SanitizePrivateDevmode(priv);
  }

  DWORD fields = in->dmFields;
  if (fields & DM_DEFAULTSOURCE) {
    pub->dmDefaultSource = in->dmDefaultSource;
    pub->dmFields |= DM_DEFAULTSOURCE;
  }
  if (fields & DM_ORIENTATION) {
    pub->dmFields |= DM_ORIENTATION;
    pub->dmOrientation = (in->dmOrientation == DMORIENT_PORTRAIT || in->dmOrientation == DMORIENT_LANDSCAPE)
                             ? in->dmOrientation
                             : DMORIENT_PORTRAIT;
  }
  const DWORD userSize = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
  if ((fields & userSize) == userSize && (in->dmPaperSize == 0 || in->dmPaperSize == DMPAPER_USER)) {
    pub->dmPaperSize = in->dmPaperSize;
    pub->dmPaperLength = in->dmPaperLength;
    pub->dmPaperWidth = in->dmPaperWidth;
    pub->dmFields = (pub->dmFields | userSize) & ~DM_FORMNAME;
  } else if (fields & DM_PAPERSIZE) {
    pub->dmPaperSize = in->dmPaperSize;
    pub->dmFields = (pub->dmFields | DM_PAPERSIZE) & ~(DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME);
  } else if (fields & DM_FORMNAME) {
    CopyStringZeroFill(pub->dmFormName, in->dmFormName, CCHFORMNAME);
    pub->dmFields = (pub->dmFields | DM_FORMNAME) & ~userSize;
  }
  pub->dmScale = (in->dmScale >= 25 && in->dmScale <= 400) ? in->dmScale : 100;
  // The scale is a single page's: N-up and booklet pages take their size from the slot and a
  // poster from its tiles, as the Layout page resets the scale beside them. The two may have
  // come from different records.
  const DEVMODE_PRIV* layout = PrivateOf(pub);
  if (layout->PagesPerSheet != 1 || layout->Booklet || layout->Poster) pub->dmScale = 100;
  if (fields & DM_COPIES) {
    pub->dmFields |= DM_COPIES;
    pub->dmCopies = (in->dmCopies >= 1 && in->dmCopies <= 99) ? in->dmCopies : 1;
  }
  if (fields & DM_PRINTQUALITY) {
    pub->dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
    short quality = in->dmPrintQuality;
    pub->dmPrintQuality = (quality > 0 && FindResolutionIndex(static_cast<WORD>(quality)) >= 0) ? quality : 600;
    pub->dmYResolution = pub->dmPrintQuality;
  }
  if (fields & DM_COLOR) {
    pub->dmFields |= DM_COLOR;
    pub->dmColor = DMCOLOR_MONOCHROME;
  }
  // A poster is printed on one side, as the pages refuse manual duplex beside it; the two may
  // have come from different records.
  pub->dmDuplex = in->dmDuplex == DMDUP_MANUAL && !PrivateOf(pub)->Poster ? DMDUP_MANUAL : 0;
  if (in->dmCollate == DMCOLLATE_FALSE || in->dmCollate == DMCOLLATE_TRUE) {
    pub->dmCollate = in->dmCollate;
    pub->dmFields |= DM_COLLATE;
  } else {
    pub->dmCollate = DMCOLLATE_FALSE;
  }
  pub->dmMediaType = in->dmMediaType;

  LocalFree(copy);
  return TRUE;
}
