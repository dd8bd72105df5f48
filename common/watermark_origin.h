// Where a line of text turned by d tenths of a degree starts so that its bounding box is
// centred in a rectangle: shared by the renderer's watermark and the pages' preview of it.
#pragma once

#include <win/base.h>

// The text's extent is (cx, cy) unturned; the rectangle is pw x ph; (x, y) is relative to its
// top left.
void WatermarkTextOrigin(LONG d, LONG cx, LONG cy, LONG pw, LONG ph, LONG* x, LONG* y);
