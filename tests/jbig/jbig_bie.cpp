#include "jbig_bie.h"

#include <jbig/jbig.h>

#include <cstdio>
#include <cstring>

namespace rvjbig {

namespace {

void PutBig32(Bytes& b, DWORD v) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    b.push_back((BYTE)(v >> shift));
  }
}

}  // namespace

Bytes MakeBih(DWORD width, DWORD height, DWORD l0, BYTE mx, BYTE options) {
  Bytes b = {0, 0, 1, 0};  // lowest layer 0, top layer 0, one plane, fill
  PutBig32(b, width);
  PutBig32(b, height);
  PutBig32(b, l0);
  b.push_back(mx);
  b.push_back(0);  // MY
  b.push_back(0);  // order: no interleaving, no progression
  b.push_back(options);
  return b;
}

Bytes MakeBie(DWORD width, DWORD height, DWORD l0, const std::vector<Bytes>& stripes, BYTE mx) {
  Bytes b = MakeBih(width, height, l0, mx);
  for (const Bytes& s : stripes) {
    b.insert(b.end(), s.begin(), s.end());
  }
  return b;
}

CodedPage EncodePage(const Page& page, DWORD l0, const std::function<DWORD(DWORD)>& capacity, DWORD tx) {
  CodedPage coded;
  for (DWORD y = 0, stripe = 0; y < page.height; y += l0, ++stripe) {
    DWORD lines = page.height - y < l0 ? page.height - y : l0;
    DWORD bytes = lines * page.rowBytes;
    Bytes out(capacity(stripe));
    int r = JbigEncode(page.Row(y), out.data(), bytes, (DWORD)out.size(), page.rowBytes, stripe, FALSE, FALSE, tx);
    if (r < 0) {
      ++coded.rollbacks;
      DWORD need = (DWORD)-r;
      out.assign(need, 0);
      r = JbigEncode(page.Row(y), out.data(), bytes, need, page.rowBytes, stripe, FALSE, FALSE, tx);
      if (r != (int)need) {
        coded.error = "stripe " + std::to_string(stripe) + ": asked for " + std::to_string(need) +
                      " bytes, then gave " + std::to_string(r);
        return coded;
      }
    }
    if (r <= 0) {
      coded.error = "stripe " + std::to_string(stripe) + ": result " + std::to_string(r);
      return coded;
    }
    out.resize((SIZE_T)r);
    coded.stripes.push_back(std::move(out));
  }
  return coded;
}

DWORD AmpleCapacity(DWORD stripeBytes) {
  // Coded data exceeds the raster at most by the stuffing and the markers.
  return 2 * stripeBytes + 1024;
}

CodedPage EncodePage(const Page& page, DWORD l0, DWORD tx) {
  DWORD ample = AmpleCapacity(l0 * page.rowBytes);
  return EncodePage(page, l0, [ample](DWORD) { return ample; }, tx);
}

Bytes Concat(const std::vector<Bytes>& stripes) {
  Bytes all;
  for (const Bytes& s : stripes) {
    all.insert(all.end(), s.begin(), s.end());
  }
  return all;
}

Bytes MakePbm(const Page& page, DWORD width) {
  std::string head = "P4\n" + std::to_string(width) + " " + std::to_string(page.height) + "\n";
  Bytes b(head.begin(), head.end());
  DWORD pbmRow = (width + 7) / 8;
  for (DWORD y = 0; y < page.height; ++y) {
    b.insert(b.end(), page.Row(y), page.Row(y) + pbmRow);
  }
  return b;
}

bool ParsePbm(const BYTE* data, SIZE_T size, Page* page, DWORD* width, std::string* error) {
  SIZE_T pos = 0;
  auto skipSpace = [&] {
    while (pos < size) {
      if (data[pos] == '#') {
        while (pos < size && data[pos] != '\n') {
          ++pos;
        }
      } else if (data[pos] == ' ' || data[pos] == '\t' || data[pos] == '\r' || data[pos] == '\n') {
        ++pos;
      } else {
        break;
      }
    }
  };
  auto number = [&](DWORD* v) {
    skipSpace();
    ULONGLONG n = 0;
    SIZE_T start = pos;
    while (pos < size && data[pos] >= '0' && data[pos] <= '9' && n <= 0xFFFFFFFFull) {
      n = n * 10 + (data[pos++] - '0');
    }
    *v = (DWORD)n;
    return pos > start && n <= 0xFFFFFFFFull;
  };
  if (size < 2 || data[0] != 'P' || data[1] != '4') {
    *error = "not a raw PBM file";
    return false;
  }
  pos = 2;
  DWORD w = 0, h = 0;
  if (!number(&w) || !number(&h) || w == 0 || h == 0 || pos >= size) {
    *error = "bad PBM header";
    return false;
  }
  ++pos;  // the single white-space byte before the raster
  ULONGLONG pbmRow = (w + 7) / 8;
  if ((size - pos) / pbmRow < h) {
    *error = "PBM raster shorter than its header says";
    return false;
  }
  page->rowBytes = (w + 31) / 32 * 4;
  page->height = h;
  page->bits.assign((SIZE_T)page->rowBytes * h, 0);
  BYTE lastMask = (BYTE)(0xFF << ((8 - w % 8) % 8));
  for (DWORD y = 0; y < h; ++y) {
    std::memcpy(page->Row(y), data + pos + y * pbmRow, pbmRow);
    page->Row(y)[pbmRow - 1] &= lastMask;
  }
  *width = w;
  return true;
}

bool ReadFile(const std::string& path, Bytes* data) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    return false;
  }
  data->clear();
  BYTE buf[65536];
  SIZE_T n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    data->insert(data->end(), buf, buf + n);
  }
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool WriteFile(const std::string& path, const Bytes& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    return false;
  }
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace rvjbig
