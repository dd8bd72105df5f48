// Builds a PDEV's settings and page geometry from the merged device mode.
#include <cstring>

#include "enable/pdev.h"

// Whatever record reached the PDEV, an N-up or booklet sheet is laid out on the paper at full
// size (its slots do the reducing) and a poster's page at twice the size for its four tiles.
LONG JobScale(const PDEV* pdev) {
  if (pdev->DevMode.dmPrivate.Poster) return 200;
  const LONG scale = pdev->DevMode.dmPublic.dmScale;
  return pdev->PagesPerSheet != 1 || scale <= 0 ? 100 : scale;
}

void SetPageGeometry(PDEV* pdev) {
  const DEVMODEW* dm = &pdev->DevMode.dmPublic;
  pdev->ResolutionId = ResolutionIdFromDevmode(dm);
  PAGE_GEOMETRY geometry;
  ComputePageGeometry(dm, pdev->ResolutionId, JobScale(pdev), &geometry);
  ApplyNupScale(&geometry, pdev->PagesPerSheet);
  pdev->PageGeometry = geometry;
  pdev->PageMode = PAGEMODE_1BPP;
}

BOOL InitPDEV(PDEV* pdev, const DEVMODEW* devmode, LPCWSTR deviceName) {
  pdev->HeadMagic = PDEV_HEAD_MAGIC;
  pdev->TailMagic = PDEV_TAIL_MAGIC;
  pdev->RecordSize = sizeof(PDEV);
  pdev->JobFlags = 0;

  // A device mode that is not one cannot describe the job: refuse it rather than print the
  // printer's defaults in its place.
  if (devmode && GetDevmodeVersion(devmode) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SetDefaultDevmode(&pdev->DevMode, deviceName);
  if (!MergeDevmode(&pdev->DevMode, devmode)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  ValidatePaper(pdev->Printer, &pdev->DevMode);

  const DEVMODEW* dm = &pdev->DevMode.dmPublic;
  const DEVMODE_PRIV* priv = &pdev->DevMode.dmPrivate;

  DWORD pages = priv->PagesPerSheet;
  if (pages != 2 && pages != 4 && pages != 9) pages = 1;
  if (priv->Booklet) {
    pdev->Booklet = 1;
    pages = 2;
  }
  pdev->PagesPerSheet = pages;
  SetPageGeometry(pdev);

  pdev->SourceCode = FindBinRow(static_cast<WORD>(dm->dmDefaultSource))->BinCode;
  pdev->MediaCode = FindMediaRow(static_cast<WORD>(dm->dmMediaType))->MediaCode;

  pdev->PageNumber = 0;
  pdev->Copies = dm->dmCopies > 0 ? static_cast<DWORD>(dm->dmCopies) : 1;
  pdev->Duplex = static_cast<DWORD>(dm->dmDuplex);
  pdev->Compression = 2;
  pdev->OptionReserved = 0;
  pdev->PageMode = PAGEMODE_1BPP;
  pdev->ReverseOrder = priv->ReverseOrder;
  pdev->Collate = dm->dmCollate == DMCOLLATE_TRUE ? 1 : 0;
  pdev->BorderStyle = priv->BorderStyle;
  pdev->PageOrder = static_cast<LONG>(priv->PageOrder) <= 0 ? 1 : priv->PageOrder;
  pdev->PosterTiles = priv->Poster >= 1 ? 2 : 1;

  if (priv->BackgroundKind == 0) {
    if (priv->Watermark.WatermarkName[0]) {
      pdev->JobFlags |= JOB_TEXT_WATERMARK;
      pdev->Watermark = priv->Watermark;
    }
    pdev->OverlayPath[0] = 0;
  } else {
    memcpy(pdev->OverlayPath, priv->OverlayPath, sizeof(pdev->OverlayPath));
    pdev->OverlayPath[MAX_PATH - 1] = 0;
    pdev->Watermark.WatermarkName[0] = 0;
    pdev->OverlayScale = 100;
  }
  pdev->OverlayPages = pdev->WatermarkPages = priv->WatermarkPages;

  pdev->Invert = priv->Invert;
  pdev->Economy = priv->Economy;
  pdev->Density = priv->Density;
  pdev->Mirror = priv->Mirror;
  pdev->Rotate180 = priv->Rotate180;

  const LONG scale = JobScale(pdev);
  if (!priv->Poster && scale != 100) pdev->JobFlags |= scale > 100 ? JOB_ENLARGED : JOB_REDUCED;
  return TRUE;
}
