// Clip regions as y-x bands, and the CLIPOBJ records over them with their enumeration.
#include <winplat/gdi/engine_objects.h>

#include <algorithm>
#include <map>

namespace winplat::engine {

// Returns the overlap of a and b, or an all-zero rectangle and false when they only touch or miss.
// For example, {0,0,10,10} and {5,5,20,20} give {5,5,10,10}, while {0,0,5,5} and {5,0,9,5} give
// left == right, which counts as empty.
bool IntersectRect(RECTL* out, const RECTL& a, const RECTL& b) {
  RECTL r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  bool nonEmpty = r.left < r.right && r.top < r.bottom;
  *out = nonEmpty ? r : RECTL{0, 0, 0, 0};
  return nonEmpty;
}

// Each span of each band is one rectangle, so this is the length Rects() will produce.
size_t Region::RectCount() const {
  size_t n = 0;
  for (const Band& b : bands) n += b.spans.size();
  return n;
}

// Emits bands in stored order and spans in stored order within each band, so the list is top-down
// and left to right when the band and span lists are sorted.
std::vector<RECTL> Region::Rects() const {
  std::vector<RECTL> out;
  out.reserve(RectCount());
  for (const Band& b : bands)
    for (auto [x0, x1] : b.spans) out.push_back(RECTL{x0, b.top, x1, b.bottom});
  return out;
}

int Region::BandAt(LONG y) const {
  // The predicate finds the first band whose bottom lies below y, which needs bands sorted by y.
  // With bands [0,10) and [20,30), y = 25 gives 1, while y = 10 and y = 15 land on the second
  // band, whose top is greater than y, so they give -1.
  auto it = std::upper_bound(bands.begin(), bands.end(), y, [](LONG v, const Band& b) { return v < b.bottom; });
  if (it == bands.end() || it->top > y) return -1;
  return static_cast<int>(it - bands.begin());
}

namespace {

// Drops bands with no spans. Two bands are joined only when one ends exactly where the next starts
// and their span lists are equal, so [0,5){(1,3)} followed by [5,8){(1,3)} becomes [0,8){(1,3)}.
void Finish(Region* r) {
  // Merge vertically adjacent bands with equal spans, then compute the bounds.
  std::vector<Band> merged;
  for (Band& b : r->bands) {
    if (b.spans.empty()) continue;
    if (!merged.empty() && merged.back().bottom == b.top && merged.back().spans == b.spans)
      merged.back().bottom = b.bottom;
    else
      merged.push_back(std::move(b));
  }
  r->bands = std::move(merged);
  if (r->bands.empty()) {
    r->bounds = RECTL{0, 0, 0, 0};
    return;
  }
  // This assumes each band's spans are sorted, so that the first span holds the band's leftmost x
  // and the last span holds its rightmost x.
  LONG l = r->bands.front().spans.front().first, rr = r->bands.front().spans.back().second;
  for (const Band& b : r->bands) {
    l = std::min(l, b.spans.front().first);
    rr = std::max(rr, b.spans.back().second);
  }
  r->bounds = RECTL{l, r->bands.front().top, rr, r->bands.back().bottom};
}

// Sorts spans by start and joins any that overlap or touch. For example, (4,6),(0,4),(8,9) becomes
// (0,6),(8,9).
void MergeSpans(std::vector<std::pair<LONG, LONG>>* spans) {
  std::sort(spans->begin(), spans->end());
  std::vector<std::pair<LONG, LONG>> out;
  for (auto s : *spans) {
    if (!out.empty() && s.first <= out.back().second)
      out.back().second = std::max(out.back().second, s.second);
    else
      out.push_back(s);
  }
  *spans = std::move(out);
}

// A two-pointer walk over two sorted, disjoint span lists that keeps each nonempty overlap. The
// span that ends first is advanced, and on a tie b's span is advanced. For example, a =
// {(0,5),(8,12)} and b = {(3,10)} give (3,5),(8,10).
std::vector<std::pair<LONG, LONG>> IntersectSpans(const std::vector<std::pair<LONG, LONG>>& a,
                                                  const std::vector<std::pair<LONG, LONG>>& b) {
  std::vector<std::pair<LONG, LONG>> out;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    LONG l = std::max(a[i].first, b[j].first), r = std::min(a[i].second, b[j].second);
    if (l < r) out.emplace_back(l, r);
    if (a[i].second < b[j].second)
      ++i;
    else
      ++j;
  }
  return out;
}

}  // namespace

// Every distinct top or bottom edge of a nonempty rectangle becomes a band boundary, so a
// rectangle either covers a whole band or misses it. Inverted or empty rectangles are skipped, and
// count 0 gives an empty region. For example, {0,0,10,10} and {5,5,15,15} give [0,5){(0,10)},
// [5,10){(0,15)} and [10,15){(5,15)}. Gaps between rectangles become spanless bands that Finish
// drops.
Region RegionFromRects(const RECTL* rects, size_t count) {
  Region r;
  std::vector<RECTL> valid;
  std::vector<LONG> ys;
  for (size_t i = 0; i < count; ++i) {
    const RECTL& q = rects[i];
    if (q.left >= q.right || q.top >= q.bottom) continue;
    valid.push_back(q);
    ys.push_back(q.top);
    ys.push_back(q.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    Band b{ys[k], ys[k + 1], {}};
    for (const RECTL& q : valid)
      if (q.top <= b.top && q.bottom >= b.bottom) b.spans.emplace_back(q.left, q.right);
    MergeSpans(&b.spans);
    r.bands.push_back(std::move(b));
  }
  Finish(&r);
  return r;
}

// Trims each band to the rectangle's rows and each span to its columns. Spans keep their order,
// and bands left empty are removed by Finish.
Region IntersectRegion(const Region& region, const RECTL& rect) {
  Region r;
  for (const Band& b : region.bands) {
    if (b.bottom <= rect.top || b.top >= rect.bottom) continue;
    Band nb{std::max(b.top, rect.top), std::min(b.bottom, rect.bottom), {}};
    for (auto [x0, x1] : b.spans) {
      LONG l = std::max(x0, rect.left), rr = std::min(x1, rect.right);
      if (l < rr) nb.spans.emplace_back(l, rr);
    }
    r.bands.push_back(std::move(nb));
  }
  Finish(&r);
  return r;
}

// Walks both sorted band lists at once, in the same way IntersectSpans walks spans, advancing
// whichever band ends first. Each overlapping row range takes the intersection of the two span
// lists.
Region IntersectRegions(const Region& a, const Region& b) {
  Region r;
  size_t i = 0, j = 0;
  while (i < a.bands.size() && j < b.bands.size()) {
    const Band& p = a.bands[i];
    const Band& q = b.bands[j];
    LONG top = std::max(p.top, q.top), bottom = std::min(p.bottom, q.bottom);
    if (top < bottom) r.bands.push_back(Band{top, bottom, IntersectSpans(p.spans, q.spans)});
    if (p.bottom < q.bottom)
      ++i;
    else
      ++j;
  }
  Finish(&r);
  return r;
}

// ---- CLIPOBJ -----------------------------------------------------------------------------------
namespace {

// The public CLIPOBJ is embedded here, and its address is the key in the map. enumRects is the
// snapshot taken by CLIPOBJ_cEnumStart, and enumPos is the cursor that CLIPOBJ_bEnum moves
// forward. hasRegion stays false for records made by EngCreateClip.
struct ClipObject {
  CLIPOBJ co{};
  Region region;
  bool hasRegion = false;
  std::vector<RECTL> enumRects;
  size_t enumPos = 0;
};

// The lock covers lookups, insertion and removal in the map. FindClip hands back a raw pointer
// after releasing it.
std::mutex g_clipMutex;
std::map<const CLIPOBJ*, std::unique_ptr<ClipObject>>& Clips() {
  static std::map<const CLIPOBJ*, std::unique_ptr<ClipObject>> m;
  return m;
}
ClipObject* FindClip(const CLIPOBJ* pco) {
  std::lock_guard lock(g_clipMutex);
  auto it = Clips().find(pco);
  return it == Clips().end() ? nullptr : it->second.get();
}

// Sets the public fields from the region, taking a new value from NextUniq each time. With 3
// rectangles the result is DC_COMPLEX and FC_RECT4. With 0 or 1 rectangle it is DC_RECT, and an
// empty region also gets all-zero bounds.
void Describe(ClipObject* c) {
  size_t n = c->region.RectCount();
  c->co.iUniq = NextUniq();
  c->co.rclBounds = c->region.bounds;
  c->co.iDComplexity = n > 1 ? DC_COMPLEX : DC_RECT;
  c->co.iFComplexity = n <= 1 ? FC_RECT : (n <= 4 ? FC_RECT4 : FC_COMPLEX);
  c->co.iMode = TC_RECTANGLES;
}

CLIPOBJ* Add(std::unique_ptr<ClipObject> c) {
  // The address is taken before ownership moves. The object lives on the heap, so the pointer
  // stays valid until EngDeleteClip erases the entry.
  CLIPOBJ* p = &c->co;
  std::lock_guard lock(g_clipMutex);
  Clips()[p] = std::move(c);
  return p;
}

}  // namespace

CLIPOBJ* CreateClip(const Region& region) {
  auto c = std::make_unique<ClipObject>();
  c->region = region;
  c->hasRegion = true;
  Describe(c.get());
  return Add(std::move(c));
}

CLIPOBJ* CreateClipFromRects(const RECTL* rects, size_t count) { return CreateClip(RegionFromRects(rects, count)); }

void SetClipRegion(CLIPOBJ* pco, const Region& region) {
  // A pointer that is not in the map is ignored.
  if (ClipObject* c = FindClip(pco)) {
    c->region = region;
    c->hasRegion = true;
    Describe(c);
  }
}

// A null or trivial clip yields the whole limit. Otherwise the result is the public bounds cut to
// the limit, refined by the stored region only when the driver complexity is DC_COMPLEX and a
// region exists. The public fields are read directly, so values a driver writes are respected.
Region EffectiveClip(const CLIPOBJ* pco, const RECTL& limit) {
  if (!pco || pco->iDComplexity == DC_TRIVIAL) return RegionFromRects(&limit, 1);
  RECTL bounds;
  if (!IntersectRect(&bounds, pco->rclBounds, limit)) return Region{};
  if (pco->iDComplexity == DC_COMPLEX) {
    if (ClipObject* c = FindClip(pco); c && c->hasRegion) return IntersectRegion(c->region, bounds);
  }
  return RegionFromRects(&bounds, 1);
}

}  // namespace winplat::engine

using namespace winplat::engine;

// The record starts with no region, and rclBounds is zeroed by value-initialisation.
ENGAPI CLIPOBJ* APIENTRY EngCreateClip(VOID) {
  auto c = std::make_unique<ClipObject>();
  // Id 0: a driver fills the public fields itself, so the clip can never be recognised again.
  c->co.iDComplexity = DC_TRIVIAL;
  c->co.iFComplexity = FC_RECT;
  c->co.iMode = TC_RECTANGLES;
  return Add(std::move(c));
}

ENGAPI VOID APIENTRY EngDeleteClip(CLIPOBJ* pco) {
  // gone is declared before the lock, so the ClipObject is destroyed after the mutex is released.
  // An unknown pointer returns without any change.
  std::unique_ptr<ClipObject> gone;
  std::lock_guard lock(g_clipMutex);
  auto it = Clips().find(pco);
  if (it == Clips().end()) return;
  gone = std::move(it->second);
  Clips().erase(it);
}

// Only CT_RECTANGLES is accepted. The rectangle list is built once here and later drained by
// CLIPOBJ_bEnum. When bAll is set, the whole stored region is returned and rclBounds is ignored.
ENGAPI ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit) {
  ClipObject* c = FindClip(pco);
  if (!c || iType != CT_RECTANGLES) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<RECTL> rects;
  const RECTL& b = pco->rclBounds;
  if (pco->iDComplexity == DC_COMPLEX && c->hasRegion) {
    rects = bAll ? c->region.Rects() : IntersectRegion(c->region, b).Rects();
  } else if (b.left < b.right && b.top < b.bottom) {
    rects.push_back(b);
  }
  // Bands come top-down, left to right; the other directions reorder them.
  bool up = iDirection == CD_RIGHTUP || iDirection == CD_LEFTUP;
  bool left = iDirection == CD_LEFTDOWN || iDirection == CD_LEFTUP;
  if (up || left) {
    // Up orders rows by descending top, and left orders rectangles within a row by descending
    // left. With CD_LEFTUP, a rectangle at top 10 comes before one at top 0, and the rightmost
    // rectangle of each row comes first.
    std::stable_sort(rects.begin(), rects.end(), [&](const RECTL& p, const RECTL& q) {
      if (p.top != q.top) return up ? p.top > q.top : p.top < q.top;
      return left ? p.left > q.left : p.left < q.left;
    });
  }
  c->enumRects = std::move(rects);
  c->enumPos = 0;
  ULONG n = static_cast<ULONG>(c->enumRects.size());
  // When the count exceeds a nonzero cLimit, the result is 0xFFFFFFFF, but the enumeration is
  // still prepared.
  return (cLimit && n > cLimit) ? 0xFFFFFFFF : n;
}

// Before CLIPOBJ_cEnumStart has run, the list is empty, so the call returns FALSE with a count of
// 0.
ENGAPI BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
  ClipObject* c = FindClip(pco);
  if (!c || !pul || cj < sizeof(ULONG)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* er = reinterpret_cast<ENUMRECTS*>(pul);
  // Unsigned subtraction would wrap when cj is smaller than the header, so the next line sets room
  // to 0 in that case. With a 4-byte count and 16-byte RECTL, cj = 36 gives room for 2 rectangles.
  size_t room = (cj - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
  if (cj < offsetof(ENUMRECTS, arcl)) room = 0;
  size_t n = 0;
  auto* out = reinterpret_cast<RECTL*>(reinterpret_cast<BYTE*>(pul) + offsetof(ENUMRECTS, arcl));
  while (n < room && c->enumPos < c->enumRects.size()) out[n++] = c->enumRects[c->enumPos++];
  // Because cj was checked against sizeof(ULONG), the count field always fits, even when no
  // rectangle does.
  er->c = static_cast<ULONG>(n);
  // A buffer too small for one rectangle ends the enumeration rather than loop forever.
  if (room == 0) return FALSE;
  // TRUE means rectangles remain. The last batch can come back with FALSE and a nonzero count.
  return c->enumPos < c->enumRects.size();
}
