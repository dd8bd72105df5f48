// Painting helpers the window layer shares among its own files.
#pragma once

#include <winplat/user/user_window.h>

namespace winplat::user {

// What showing a window exposes is erased at once, before any WM_PAINT, as Windows does:
// the backgrounds of the visible windows of the calling thread in `hwnd`'s tree that wait
// for an erase, parents before children.
void EraseExposed(HWND hwnd);

// InvalidateRect's work: the area of `hwnd` (all of it for null), and the children its
// erase would paint over.
void InvalidateArea(HWND hwnd, const RECT* rect, bool erase);

// A visible top-level window about to be hidden or destroyed: what it covered of the other
// top-level windows waits for a paint there, erased, with the controls under it.
void ExposeCovered(HWND hwnd);

// The solid triangle of an arrow button, centred in `rect`.
enum class ArrowDirection { Up, Down, Left, Right };
void DrawArrowGlyph(HDC hdc, const RECT& rect, ArrowDirection direction, COLORREF color);

// A scroll bar in `rect`: its two arrow buttons and the thumb at the position.
void DrawScrollBar(HDC hdc, const RECT& rect, const ScrollData& data, bool vertical, bool enabled);

}  // namespace winplat::user
