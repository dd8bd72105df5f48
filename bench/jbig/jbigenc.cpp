// Codes a PBM file as a bi-level image entity with the driver's stripe coder, to compare
// with other encoders as a whole process: jbigenc IN.pbm OUT.jbg [L0]
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jbig/jbig.h>

namespace {

const DWORD kDefaultL0 = 128;

int Fail(const char* what, const char* name) {
  std::fprintf(stderr, "jbigenc: %s %s\n", what, name);
  return 1;
}

// Parses "P4 width height" and returns the offset of the raster, or 0.
size_t ParseHeader(const BYTE* p, size_t size, DWORD* width, DWORD* height) {
  if (size < 2 || p[0] != 'P' || p[1] != '4') {
    return 0;
  }
  size_t pos = 2;
  DWORD* fields[2] = {width, height};
  for (DWORD* field : fields) {
    while (pos < size && (p[pos] == '#' || std::strchr(" \t\r\n", p[pos]))) {
      if (p[pos] == '#') {
        while (pos < size && p[pos] != '\n') {
          ++pos;
        }
      } else {
        ++pos;
      }
    }
    unsigned long long v = 0;
    size_t start = pos;
    while (pos < size && p[pos] >= '0' && p[pos] <= '9' && v < 0x100000000ull) {
      v = v * 10 + (p[pos++] - '0');
    }
    if (pos == start || v == 0 || v >= 0x100000000ull) {
      return 0;
    }
    *field = (DWORD)v;
  }
  return pos < size ? pos + 1 : 0;
}

void PutBig32(BYTE* p, DWORD v) {
  p[0] = (BYTE)(v >> 24), p[1] = (BYTE)(v >> 16), p[2] = (BYTE)(v >> 8), p[3] = (BYTE)v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: jbigenc IN.pbm OUT.jbg [L0]\n");
    return 2;
  }
  DWORD l0 = argc == 4 ? (DWORD)std::strtoul(argv[3], nullptr, 10) : kDefaultL0;
  if (l0 == 0) {
    return Fail("bad stripe height", argv[3]);
  }
  int fd = open(argv[1], O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) {
    return Fail("cannot read", argv[1]);
  }
  size_t size = (size_t)st.st_size;
  void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  close(fd);
  if (map == MAP_FAILED) {
    return Fail("cannot map", argv[1]);
  }
  const BYTE* file = (const BYTE*)map;
  DWORD width = 0, height = 0;
  size_t start = ParseHeader(file, size, &width, &height);
  DWORD pbmRow = (width + 7) / 8, rowBytes = (width + 31) / 32 * 4;
  if (start == 0 || rowBytes > JBIG_MAX_ROW_BYTES || (size - start) / pbmRow < height) {
    return Fail("not a PBM page the coder takes:", argv[1]);
  }
  // Rows of whole words are coded straight from the file; others are padded with white.
  const BYTE* rows = file + start;
  std::vector<BYTE> padded;
  if (pbmRow != rowBytes || width % 8 != 0) {
    padded.assign((size_t)rowBytes * height, 0);
    BYTE lastMask = (BYTE)(0xFF << ((8 - width % 8) % 8));
    for (DWORD y = 0; y < height; ++y) {
      std::memcpy(&padded[(size_t)y * rowBytes], rows + (size_t)y * pbmRow, pbmRow);
      padded[(size_t)y * rowBytes + pbmRow - 1] &= lastMask;
    }
    rows = padded.data();
  }

  const size_t kBih = 20;
  size_t capacity = kBih + (size_t)rowBytes * height / 4 + 65536;
  BYTE* out = (BYTE*)std::malloc(capacity);
  if (!out) {
    return Fail("out of memory for", argv[1]);
  }
  size_t used = kBih;
  for (DWORD y = 0, stripe = 0; y < height; y += l0, ++stripe) {
    DWORD lines = height - y < l0 ? height - y : l0;
    const BYTE* src = rows + (size_t)y * rowBytes;
    DWORD room = (DWORD)(capacity - used > 0x7FFFFFFF ? 0x7FFFFFFF : capacity - used);
    int r = JbigEncode(src, out + used, lines * rowBytes, room, rowBytes, stripe, FALSE, FALSE, 8);
    if (r < 0) {
      capacity = used + (size_t)-r + (capacity - kBih);
      BYTE* grown = (BYTE*)std::realloc(out, capacity);
      if (!grown) {
        return Fail("out of memory for", argv[1]);
      }
      out = grown;
      r = JbigEncode(src, out + used, lines * rowBytes, (DWORD)-r, rowBytes, stripe, FALSE, FALSE, 8);
    }
    if (r <= 0) {
      return Fail("coder refused", argv[1]);
    }
    used += (size_t)r;
  }

  // One plane, one layer, MX 8, typical prediction.
  BYTE* bih = out;
  std::memset(bih, 0, kBih);
  bih[2] = 1;
  PutBig32(bih + 4, rowBytes * 8);
  PutBig32(bih + 8, height);
  PutBig32(bih + 12, l0);
  bih[16] = 8;
  bih[19] = 0x08;
  int ofd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (ofd < 0 || write(ofd, out, used) != (ssize_t)used || close(ofd) != 0) {
    return Fail("cannot write", argv[2]);
  }
  return 0;
}
