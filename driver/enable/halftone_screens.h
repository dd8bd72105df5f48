/*
 * Threshold squares of the 600 and 1200 dpi halftone screens, 16 and 28 wide.
 */
#pragma once

#include <win/base.h>

extern const BYTE Threshold600[16 * 16];
extern const BYTE Threshold1200[28 * 28];
