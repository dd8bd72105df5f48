#include "render/clip_cache.h"

namespace {

struct OneRect {
  ULONG c;
  RECTL rcl;
};

// Enumerates the clip's rectangles one per call; with out set, copies at most limit of them.
ULONG EnumerateRects(CLIPOBJ* pco, RECTL* out, ULONG limit) {
  CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
  ULONG count = 0;
  BOOL more;
  do {
    OneRect er{};
    more = CLIPOBJ_bEnum(pco, sizeof(er), reinterpret_cast<ULONG*>(&er));
    if (er.c == 0) continue;
    if (out) {
      if (count == limit) break;
      out[count] = er.rcl;
    }
    ++count;
  } while (more);
  return count;
}

}  // namespace

CLIP_RECT_LIST* BuildClipRectList(CLIPOBJ* pco) {
  if (!pco) return nullptr;
  ULONG count = EnumerateRects(pco, nullptr, 0);
  if (count > (0xFFFFFFFFu - 24) / sizeof(RECTL)) return nullptr;
  auto* list =
      static_cast<CLIP_RECT_LIST*>(reinterpret_cast<void*>(GlobalAlloc(GMEM_FIXED, count * sizeof(RECTL) + 24)));
  if (!list) return nullptr;
  list->Count = EnumerateRects(pco, list->Rects, count);
  list->ClipId = pco->iUniq;
  return list;
}

void FreeClipRectList(CLIP_RECT_LIST* list) {
  if (list) GlobalFree(reinterpret_cast<HGLOBAL>(list));
}
