// Where the pages of an N-up or booklet sheet go: the placement tables by page order and
// band direction, and the booklet layouts with the back pages turned by 180 degrees.
#include "band/band_pipeline.h"
#include "nup/nup_compose.h"

namespace {

// Rows of the sheet's raster, for page orders 1 (right then down), 2 (down then right),
// 3 (left then down) and 4 (down then left). In vertical bands the raster is the sheet
// turned clockwise.
const int kTwoPortrait[4][2] = {{0, 1}, {0, 1}, {1, 0}, {1, 0}};
const int kTwoLandscape[4][2] = {{1, 0}, {1, 0}, {1, 0}, {1, 0}};
const int kFourHorizontal[4][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {1, 0, 3, 2}, {2, 0, 3, 1}};
const int kFourVertical[4][4] = {{2, 0, 3, 1}, {1, 0, 3, 2}, {3, 1, 2, 0}, {3, 2, 1, 0}};
const int kNineHorizontal[4][9] = {{0, 1, 2, 3, 4, 5, 6, 7, 8},
                                   {0, 3, 6, 1, 4, 7, 2, 5, 8},
                                   {2, 1, 0, 5, 4, 3, 8, 7, 6},
                                   {6, 3, 0, 7, 4, 1, 8, 5, 2}};
const int kNineVertical[4][9] = {{6, 3, 0, 7, 4, 1, 8, 5, 2},
                                 {2, 1, 0, 5, 4, 3, 8, 7, 6},
                                 {8, 5, 2, 7, 4, 1, 6, 3, 0},
                                 {8, 7, 6, 5, 4, 3, 2, 1, 0}};

bool Portrait(const PDEV* pdev) { return (pdev->PageMode & PAGEMODE_ORIENTATION_MASK) == PAGEMODE_PORTRAIT; }

}  // namespace

DWORD NupPageOrder(const PDEV* pdev) { return pdev->PageOrder >= 1 && pdev->PageOrder <= 4 ? pdev->PageOrder : 1; }

DWORD NupSheetCapacity(const PDEV* pdev) { return pdev->Booklet ? 4 : pdev->PagesPerSheet; }

const int* GetNupPlacement(const PDEV* pdev) {
  const DWORD order = NupPageOrder(pdev) - 1;
  const bool vertical = (pdev->PageMode & PAGEMODE_VERT_BANDS) != 0;
  switch (pdev->PagesPerSheet) {
    case 4: return vertical ? kFourVertical[order] : kFourHorizontal[order];
    case 9: return vertical ? kNineVertical[order] : kNineHorizontal[order];
    default: return Portrait(pdev) ? kTwoPortrait[order] : kTwoLandscape[order];
  }
}

DWORD GetBookletLayout(const PDEV* pdev) {
  if (IsPortraitRaster(pdev)) return Portrait(pdev) ? 1 : 4;
  return Portrait(pdev) ? 2 : 3;
}

BOOL BookletTurnsSlot(DWORD layout, DWORD slot) { return (layout == 1 || layout == 4) && (slot == 1 || slot == 2); }

BOOL NupNeedsReorder(const PDEV* pdev, DWORD page) {
  (void)page;
  return NupPageOrder(pdev) != 1;
}
