// Row-wise ternary raster operations: each of the 256 operations is a loop of its own,
// working on 64 bits at a time, so every format shares one exact, fast path.
#include <winplat/gdi/engine_raster.h>

#include <array>
#include <utility>

namespace winplat::engine {

namespace {

// Result bit = bit (P*4 + S*2 + D) of the operation code.
template <unsigned R>
inline uint64_t Op(uint64_t p, uint64_t s, uint64_t d) {
  // Bit P*4 + S*2 + D of R is the result for that input combination. Common codes take a direct
  // expression, for example 0xCC, whose bits are set exactly where S is 1, returns s.
  if constexpr (R == 0x00) return 0;
  else if constexpr (R == 0xFF) return ~uint64_t(0);
  else if constexpr (R == 0xCC) return s;
  else if constexpr (R == 0x33) return ~s;
  else if constexpr (R == 0xF0) return p;
  else if constexpr (R == 0x0F) return ~p;
  else if constexpr (R == 0xAA) return d;
  else if constexpr (R == 0x55) return ~d;
  else if constexpr (R == 0x66) return s ^ d;
  else if constexpr (R == 0x99) return ~(s ^ d);
  else if constexpr (R == 0x88) return s & d;
  else if constexpr (R == 0xEE) return s | d;
  else if constexpr (R == 0x22) return ~s & d;
  else if constexpr (R == 0xBB) return ~s | d;
  else if constexpr (R == 0x44) return s & ~d;
  else if constexpr (R == 0x5A) return p ^ d;
  else if constexpr (R == 0xA5) return ~(p ^ d);
  else if constexpr (R == 0xA0) return p & d;
  else if constexpr (R == 0xFA) return p | d;
  else if constexpr (R == 0x0A) return ~p & d;
  else if constexpr (R == 0xAF) return ~p | d;
  else if constexpr (R == 0x50) return p & ~d;
  else if constexpr (R == 0xF5) return p | ~d;
  else if constexpr (R == 0x05) return ~(p | d);
  else if constexpr (R == 0x5F) return ~(p & d);
  else if constexpr (R == 0xC0) return p & s;
  else if constexpr (R == 0x3C) return p ^ s;
  else if constexpr (R == 0xFC) return p | s;
  else if constexpr (R == 0xB8) return ((p ^ d) & s) ^ p;
  else if constexpr (R == 0xE2) return ((p ^ d) & s) ^ d;
  else {
    // Each set bit adds its minterm. Example: 0x96 sets bits 7, 4, 2 and 1, which OR to p ^ s ^ d.
    uint64_t r = 0;
    if constexpr (R & 0x80) r |= p & s & d;
    if constexpr (R & 0x40) r |= p & s & ~d;
    if constexpr (R & 0x20) r |= p & ~s & d;
    if constexpr (R & 0x10) r |= p & ~s & ~d;
    if constexpr (R & 0x08) r |= ~p & s & d;
    if constexpr (R & 0x04) r |= ~p & s & ~d;
    if constexpr (R & 0x02) r |= ~p & ~s & d;
    if constexpr (R & 0x01) r |= ~p & ~s & ~d;
    return r;
  }
}

using RopFn = void (*)(uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, size_t);

// Works 8 bytes at a time through memcpy, so no alignment is needed, then byte by byte for the
// tail; out may equal d because each chunk is read before it is written.
template <unsigned R>
void RopLoop(uint8_t* out, const uint8_t* d, const uint8_t* p, const uint8_t* s, size_t n) {
  // R depends on P only if its high nibble (P=1) differs from its low nibble; S compares bits two
  // apart and D adjacent bits. Example: 0xCC has useP false, so p is never read and may be null.
  constexpr bool useP = ((R >> 4) ^ R) & 0x0F;
  constexpr bool useS = ((R >> 2) ^ R) & 0x33;
  constexpr bool useD = ((R >> 1) ^ R) & 0x55;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    // Operands the operation ignores stay zero; their value cannot change the result.
    uint64_t pv = 0, sv = 0, dv = 0;
    if constexpr (useP) std::memcpy(&pv, p + i, 8);
    if constexpr (useS) std::memcpy(&sv, s + i, 8);
    if constexpr (useD) std::memcpy(&dv, d + i, 8);
    uint64_t r = Op<R>(pv, sv, dv);
    std::memcpy(out + i, &r, 8);
  }
  for (; i < n; ++i) {
    uint64_t pv = 0, sv = 0, dv = 0;
    if constexpr (useP) pv = p[i];
    if constexpr (useS) sv = s[i];
    if constexpr (useD) dv = d[i];
    out[i] = static_cast<uint8_t>(Op<R>(pv, sv, dv));
  }
}

// Instantiates RopLoop for all 256 codes at compile time, indexed by the rop3 value.
template <size_t... I>
constexpr std::array<RopFn, 256> MakeTable(std::index_sequence<I...>) {
  return {&RopLoop<static_cast<unsigned>(I)>...};
}
constexpr std::array<RopFn, 256> kRops = MakeTable(std::make_index_sequence<256>{});

}  // namespace

void RopBytes(uint8_t rop3, uint8_t* out, const uint8_t* d, const uint8_t* p, const uint8_t* s, size_t n) {
  kRops[rop3](out, d, p, s, n);
}

// Applies fg, or fg and bg through mask, to bits [bit0, bit1) of row, most significant bit first.
// pat, src and mask are indexed at the same byte offsets as row. Whole covering bytes are
// processed and the outside bits restored afterwards.
void ApplyRow(uint8_t* row, size_t bit0, size_t bit1, uint8_t fg, uint8_t bg, const uint8_t* pat, const uint8_t* src,
              const uint8_t* mask) {
  if (bit0 >= bit1) return;
  size_t b0 = bit0 >> 3, b1 = (bit1 + 7) >> 3, n = b1 - b0;
  // headKeep keeps the bits before bit0, tailKeep those from bit1 on. Example: bit0 = 3 gives
  // 0xE0; bit1 = 13 gives last byte 1 and 0xFF >> 5 = 0x07.
  uint8_t headKeep = (bit0 & 7) ? static_cast<uint8_t>(0xFF << (8 - (bit0 & 7))) : 0;
  uint8_t tailKeep = (bit1 & 7) ? static_cast<uint8_t>(0xFF >> (bit1 & 7)) : 0;
  // The edge bytes are saved before any write. When both edges fall in one byte, the two restores
  // apply in turn, each from the original value.
  uint8_t first = row[b0], last = row[b1 - 1];
  const uint8_t* p = pat ? pat + b0 : nullptr;
  const uint8_t* s = src ? src + b0 : nullptr;
  uint8_t* d = row + b0;
  if (fg == bg || !mask) {
    kRops[fg](d, d, p, s, n);
  } else {
    // Per-thread scratch that only grows, reused across calls.
    thread_local std::vector<uint8_t> back;
    if (back.size() < n) back.resize(n);
    // The background pass must run first, because the foreground pass overwrites d in place.
    kRops[bg](back.data(), d, p, s, n);
    kRops[fg](d, d, p, s, n);
    const uint8_t* m = mask + b0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t fv, bv, mv;
      std::memcpy(&fv, d + i, 8);
      std::memcpy(&bv, back.data() + i, 8);
      std::memcpy(&mv, m + i, 8);
      // A mask bit of 1 selects the foreground result and 0 the background result.
      fv = (fv & mv) | (bv & ~mv);
      std::memcpy(d + i, &fv, 8);
    }
    for (; i < n; ++i) d[i] = static_cast<uint8_t>((d[i] & m[i]) | (back[i] & ~m[i]));
  }
  row[b0] = static_cast<uint8_t>((row[b0] & ~headKeep) | (first & headKeep));
  row[b1 - 1] = static_cast<uint8_t>((row[b1 - 1] & ~tailKeep) | (last & tailKeep));
}

// Copies n bits MSB-first from src at sbit to dst at dbit, leaving destination bits outside the
// range unchanged.
void CopyBits(uint8_t* dst, size_t dbit, const uint8_t* src, size_t sbit, size_t n) {
  if (!n) return;
  // With the same bit phase: bit by bit up to a byte boundary, memcpy for whole bytes, then bit by
  // bit. Example: dbit 5, sbit 13, n 20 gives 3 lead bits, 2 bytes and 1 tail bit.
  if ((dbit & 7) == (sbit & 7)) {
    size_t lead = (8 - (dbit & 7)) & 7;
    if (lead > n) lead = n;
    for (size_t i = 0; i < lead; ++i) {
      size_t sb = sbit + i, db = dbit + i;
      uint8_t bit = static_cast<uint8_t>(0x80 >> (db & 7));
      dst[db >> 3] = (src[sb >> 3] & (0x80 >> (sb & 7))) ? (dst[db >> 3] | bit) : (dst[db >> 3] & ~bit);
    }
    size_t rest = n - lead;
    size_t whole = rest >> 3;
    std::memcpy(dst + ((dbit + lead) >> 3), src + ((sbit + lead) >> 3), whole);
    for (size_t i = lead + whole * 8; i < n; ++i) {
      size_t sb = sbit + i, db = dbit + i;
      uint8_t bit = static_cast<uint8_t>(0x80 >> (db & 7));
      dst[db >> 3] = (src[sb >> 3] & (0x80 >> (sb & 7))) ? (dst[db >> 3] | bit) : (dst[db >> 3] & ~bit);
    }
    return;
  }
  // Misaligned: build each destination byte from two source bytes, reading only the bytes
  // that hold source bits.
  const int64_t sFirst = static_cast<int64_t>(sbit >> 3), sLast = static_cast<int64_t>((sbit + n - 1) >> 3);
  // Bytes outside the source's span read as zero, so no byte beyond it is touched.
  auto B = [&](int64_t i) -> unsigned { return (i >= sFirst && i <= sLast) ? src[i] : 0u; };
  size_t k0 = dbit >> 3, k1 = (dbit + n - 1) >> 3;
  for (size_t k = k0; k <= k1; ++k) {
    // sb is the source bit aligned with destination byte k's first bit, q its byte (rounded down)
    // and r its offset; r is never 0 here because the phases differ. Example: dbit 3, sbit 0, k 0
    // gives sb -3, q -1, r 5, so v = src[0] >> 3.
    int64_t sb = static_cast<int64_t>(sbit) + static_cast<int64_t>(k * 8) - static_cast<int64_t>(dbit);
    int64_t q = sb >= 0 ? sb >> 3 : -((-sb + 7) >> 3);
    int r = static_cast<int>(sb - q * 8);
    unsigned v = ((B(q) << r) | (B(q + 1) >> (8 - r))) & 0xFF;
    unsigned m = 0xFF;
    if (k == k0) m &= 0xFFu >> (dbit & 7);
    // The last byte keeps its top ((end bit) & 7) + 1 bits. Example: end bit 2 gives 0xE0.
    if (k == k1) m &= (0xFF00u >> (((dbit + n - 1) & 7) + 1)) & 0xFF;
    dst[k] = static_cast<uint8_t>((dst[k] & ~m) | (v & m));
  }
}

// R2 codes 1 to 16 become a 4-bit table t indexed by P*2 + D, and the result copies t into every
// source combination, so S never matters. Example: 13 gives t = 0b1100, so bits 4 to 7 are set and
// the result is 0xF0.
uint8_t Rop3FromRop2(ULONG rop2) {
  unsigned t = (rop2 - 1) & 0xF;
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) {
    int p = i >> 2, d = i & 1;
    if (t & (1u << (p * 2 + d))) r |= static_cast<uint8_t>(1u << i);
  }
  return r;
}

void MixToRops(MIX mix, uint8_t* fg, uint8_t* bg) {
  *fg = Rop3FromRop2(mix & 0xFF);
  // Bits 8 to 15 hold the background mix; zero there reuses the foreground.
  ULONG back = (mix >> 8) & 0xFF;
  *bg = back ? Rop3FromRop2(back) : *fg;
}

}  // namespace winplat::engine
