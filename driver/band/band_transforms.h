// Whole-band transformations of 1-bit rows (leftmost pixel in bit 7 of a row's first byte).
#pragma once

#include <win/windows.h>

// Complements count bytes: GDI's 1 = white becomes the printer's 1 = black.
void InvertBits(LPBYTE bytes, DWORD count);
// Turns rows x bytesPerRow bytes by 180 degrees as one bit string: pixel (x, y) moves to
// (8 x bytesPerRow - 1 - x, rows - 1 - y).
void RotateBand180(LPBYTE bits, DWORD bytesPerRow, DWORD rows);
// Reverses each row on its own: pixel (x, y) moves to (8 x bytesPerRow - 1 - x, y).
void MirrorBand(LPBYTE bits, DWORD rows, DWORD bytesPerRow);
// Moves every row's pixels by shift columns, to the left when shift is positive, to the right
// when negative; the columns that fall free take fill (0x00 or 0xFF).
void ShiftBandRows(LPBYTE bits, DWORD rows, DWORD bytesPerRow, int shift, BYTE fill);
