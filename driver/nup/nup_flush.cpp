// The job's last N-up or booklet sheet, when its pages do not fill it, is composed with the
// missing positions blank; then the N-up work of the job ends.
#include "band/band_pipeline.h"
#include "nup/nup_compose.h"

void FlushNup(PDEV* pdev) {
  const DWORD capacity = NupSheetCapacity(pdev);
  const DWORD m = capacity ? pdev->PageCount % capacity : 0;
  if (m != 0) {
    const bool horizontal = (pdev->PageMode & PAGEMODE_HORZ_BANDS) != 0;
    if (pdev->Booklet) {
      ComposeBookletSheet(pdev);
    } else if (pdev->PagesPerSheet == 4) {
      if (NupPageOrder(pdev) != 1) {
        ComposeNupGrid(pdev);
      } else if (horizontal) {
        // The top row went out with the second page.
        if (m == 1) ComposeNupPair(pdev, 0, NUP_EMPTY, FALSE);
        ComposeNupPair(pdev, m == 3 ? 2 : NUP_EMPTY, NUP_EMPTY, TRUE);
      } else {
        if (m == 1 || m == 2) ComposeNupPair(pdev, NUP_EMPTY, 0, FALSE);
        ComposeNupPair(pdev, NUP_EMPTY, m >= 2 ? 1 : NUP_EMPTY, TRUE);
      }
    } else if (pdev->PagesPerSheet == 9) {
      ComposeNupGrid(pdev);
    } else if (pdev->JobFlags & JOB_NUP_STREAMING) {
      SendBlankStrips(pdev);
    } else if (IsPortraitRaster(pdev)) {
      const int* pair = GetNupPlacement(pdev);
      ComposeNupPair(pdev, pair[0] == 1 ? NUP_EMPTY : pair[0], pair[1] == 1 ? NUP_EMPTY : pair[1], TRUE);
    } else {
      ComposeSlotsInSequence(pdev, NUP_EMPTY, 0);
    }
    EndPageOutput(pdev);
  }
  CloseNupTempFile(pdev);
}
