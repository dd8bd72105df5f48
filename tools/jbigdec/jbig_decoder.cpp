#include "jbig_decoder.h"

#include <jbig/jbig_tables.h>

#include <algorithm>
#include <cstring>

namespace rvjbig {

namespace {

const DWORD kMaxWidth = 65536;
const SIZE_T kMaxRaster = 256u * 1024 * 1024;
const DWORD kTpContext = 0x0E5;
const DWORD kMaxAt = 127;
// Zero bytes on both sides of a line, so that template reads left and right of it need no
// bounds checks (the AT pixel reaches up to 127 pixels back).
const int kMargin = 16;

// The unstuffed data of one stripe as a bit stream; past its end come zeros, as the encoder
// trimmed them away.
class BitReader {
 public:
  explicit BitReader(const std::vector<BYTE>& code) : code_(code) {}

  // The next n bits, 0 < n <= 32.
  DWORD Take(int n) {
    while (count_ < n) {
      BYTE b = pos_ < code_.size() ? code_[pos_++] : 0;
      bits_ |= (ULONGLONG)b << (56 - count_);
      count_ += 8;
    }
    DWORD v = (DWORD)(bits_ >> (64 - n));
    bits_ <<= n;
    count_ -= n;
    return v;
  }

 private:
  const std::vector<BYTE>& code_;
  SIZE_T pos_ = 0;
  ULONGLONG bits_ = 0;
  int count_ = 0;
};

// The arithmetic decoder: d holds the code value less the interval's base, with 16 bits of
// integer part aligned to A and 16 bits more of the code below.
class ArithDecoder {
 public:
  explicit ArithDecoder(const std::vector<BYTE>& code) : in_(code) { d_ = in_.Take(32); }

  DWORD Decode(DWORD* cx) {
    DWORD w = *cx;
    DWORD lsz = w & JBIG_CX_LSZ, mps = (w >> 15) & 1;
    a_ -= lsz;
    bool isMps;
    if ((d_ >> 16) < a_) {
      if (a_ >= 0x8000) {
        return mps;
      }
      // The lower part belongs to the MPS unless it is the smaller one (exchange).
      isMps = a_ >= lsz;
    } else {
      d_ -= a_ << 16;
      isMps = a_ < lsz;
      a_ = lsz;
    }
    DWORD state = w >> 16;
    *cx = isMps ? (g_JbigNext.mps[state] | (w & JBIG_CX_MPS)) : (g_JbigNext.lps[state] ^ (w & JBIG_CX_MPS));
    int n = __builtin_clz(a_) - 16;
    a_ <<= n;
    d_ = d_ << n | in_.Take(n);
    return isMps ? mps : 1 - mps;
  }

 private:
  BitReader in_;
  DWORD a_ = 0x10000;
  DWORD d_ = 0;
};

inline DWORD Pixel(const BYTE* line, long x) { return (line[kMargin + (x >> 3)] >> (7 - (x & 7))) & 1; }

}  // namespace

JbigPageDecoder::JbigPageDecoder(DWORD width, DWORD height, DWORD linesPerStripe)
    : width_(width), height_(height), l0_(linesPerStripe), rowBytes_((width + 7) / 8) {
  if (width == 0 || height == 0 || linesPerStripe == 0 || width > kMaxWidth ||
      (SIZE_T)rowBytes_ * height > kMaxRaster) {
    Fail("page size out of range");
    return;
  }
  contexts_.assign(1024, g_JbigInitialContext);
  rows_.assign((SIZE_T)rowBytes_ * height, 0);
}

bool JbigPageDecoder::Fail(const std::string& why) {
  if (error_.empty()) {
    error_ = why;
  }
  return false;
}

bool JbigPageDecoder::DecodeStripe(const BYTE* data, size_t size, size_t* used) {
  *used = 0;
  if (!error_.empty()) {
    return false;
  }
  if (line_ == height_) {
    return Fail("data after the page's last stripe");
  }
  size_t pos = 0;
  while (pos + 1 < size && data[pos] == 0xFF && data[pos + 1] == 0x06) {
    if (size - pos < 8) {
      return Fail("cut-off ATMOVE");
    }
    DWORD yat = (DWORD)data[pos + 2] << 24 | (DWORD)data[pos + 3] << 16 | (DWORD)data[pos + 4] << 8 | data[pos + 5];
    DWORD tx = data[pos + 6], ty = data[pos + 7];
    if (yat != 0 || ty != 0 || tx < 3 || tx > kMaxAt) {
      return Fail("ATMOVE this profile does not use");
    }
    at_ = tx;
    pos += 8;
  }
  if (at_ == 0) {
    return Fail("no ATMOVE ahead of the page");
  }
  std::vector<BYTE> code;
  while (true) {
    if (pos + 1 >= size) {
      return Fail("stripe without SDNORM");
    }
    BYTE b = data[pos++];
    if (b != 0xFF) {
      code.push_back(b);
      continue;
    }
    BYTE m = data[pos++];
    if (m == 0x00) {
      code.push_back(0xFF);
    } else if (m == 0x02) {
      break;
    } else {
      return Fail("marker FF " + std::to_string(m) + " this profile does not use");
    }
  }
  DecodeLines(code, std::min(l0_, height_ - line_));
  *used = pos;
  return true;
}

void JbigPageDecoder::DecodeLines(const std::vector<BYTE>& code, DWORD lines) {
  // Three padded lines: the two above and the one being decoded, white above the page.
  const SIZE_T padded = rowBytes_ + 2 * kMargin;
  std::vector<BYTE> buf(3 * padded, 0);
  BYTE* l2 = buf.data();
  BYTE* l1 = l2 + padded;
  BYTE* l0 = l1 + padded;
  if (line_ >= 2) {
    std::memcpy(l2 + kMargin, &rows_[(SIZE_T)(line_ - 2) * rowBytes_], rowBytes_);
  }
  if (line_ >= 1) {
    std::memcpy(l1 + kMargin, &rows_[(SIZE_T)(line_ - 1) * rowBytes_], rowBytes_);
  }
  ArithDecoder dec(code);
  DWORD* cxs = contexts_.data();
  const long at = (long)at_;
  for (DWORD y = 0; y < lines; ++y) {
    bool typical = dec.Decode(&cxs[kTpContext]) ? lastTypical_ : !lastTypical_;
    lastTypical_ = typical;
    if (typical) {
      std::memcpy(l0 + kMargin, l1 + kMargin, rowBytes_);
    } else {
      std::memset(l0 + kMargin, 0, rowBytes_);
      // The template without the AT pixel, moved along one pixel per step.
      DWORD cx = Pixel(l2, 0) << 8 | Pixel(l2, 1) << 7 | Pixel(l1, 0) << 4 | Pixel(l1, 1) << 3;
      for (long x = 0; x < (long)width_; ++x) {
        DWORD pix = dec.Decode(&cxs[cx | Pixel(l0, x - at) << 2]);
        if (pix) {
          l0[kMargin + (x >> 3)] |= (BYTE)(0x80 >> (x & 7));
        }
        cx = ((cx << 1) & 0x372) | Pixel(l2, x + 2) << 7 | Pixel(l1, x + 2) << 3 | pix;
      }
      // Pixels past the width are white, also where the template looked at them.
    }
    std::memcpy(&rows_[(SIZE_T)line_ * rowBytes_], l0 + kMargin, rowBytes_);
    ++line_;
    std::swap(l2, l1);
    std::swap(l1, l0);
  }
}

bool DecodeJbigPage(const BYTE* data, size_t size, DWORD width, DWORD height, DWORD linesPerStripe,
                    std::vector<BYTE>* rows, std::string* error) {
  JbigPageDecoder dec(width, height, linesPerStripe);
  size_t pos = 0;
  while (dec.Error().empty() && !dec.Done()) {
    size_t used = 0;
    if (!dec.DecodeStripe(data + pos, size - pos, &used)) {
      break;
    }
    pos += used;
  }
  if (!dec.Error().empty()) {
    *error = dec.Error();
    return false;
  }
  if (pos != size) {
    *error = "data after the page's last stripe";
    return false;
  }
  *rows = dec.Rows();
  return true;
}

}  // namespace rvjbig
