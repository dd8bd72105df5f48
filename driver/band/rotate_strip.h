// Quarter turns of a band, 8 source columns at a time.
#pragma once

#include <win/windows.h>

// Turn one group of 8 source columns into 8 target rows of ceil(h / 8) bytes. sourceStep is
// the distance between source rows. Clockwise: source addresses the group's byte in the
// bottom row and the rows are read upwards; target row r, pixel k = source column r, row
// h - 1 - k. Counter-clockwise: source addresses the top row and the rows are read downwards;
// target row r, pixel k = source column 7 - r, row k. A last byte short of 8 rows is
// completed with white (1) bits.
void Rotate8x8CW(const BYTE* source, LPBYTE target, DWORD sourceStep, DWORD targetBytesPerRow, DWORD h);
void Rotate8x8CCW(const BYTE* source, LPBYTE target, DWORD sourceStep, DWORD targetBytesPerRow, DWORD h);

// Turns byteColumns consecutive groups: direction +1 turns clockwise moving right from the
// first group, -1 counter-clockwise moving left from the last; the target advances 8 rows
// per group.
void RotateStrip(const BYTE* source, LPBYTE target, DWORD sourceBytesPerRow, DWORD targetBytesPerRow, DWORD h,
                 DWORD byteColumns, int direction);

// The vector kernels RotateStrip may use: the widest the processor has, unless a test narrows
// the choice to compare them. FALSE when the processor lacks the kernel.
enum TURN_KERNEL { TURN_KERNEL_SCALAR, TURN_KERNEL_SSE2, TURN_KERNEL_AVX2 };
BOOL SelectTurnKernel(TURN_KERNEL kernel);
