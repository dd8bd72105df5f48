// Painting helpers the window layer shares among its own files.
#pragma once

#include <winplat/user/user_window.h>

namespace winplat::user {

// What showing a window exposes is erased at once, before any WM_PAINT, as Windows does:
// the backgrounds of the visible windows of the calling thread in `hwnd`'s tree that wait
// for an erase, parents before children.
void EraseExposed(HWND hwnd);

// The solid triangle of an arrow button, centred in `rect`.
enum class ArrowDirection { Up, Down, Left, Right };
void DrawArrowGlyph(HDC hdc, const RECT& rect, ArrowDirection direction, COLORREF color);

}  // namespace winplat::user
