// Writes a benchmark page as a PBM: jbigpage KIND DPI OUT.pbm, KIND one of text (made-up
// glyphs), halftone, blank, or a real text face (times11, arial10, ...).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "jbig_bie.h"
#include "text_pages.h"

using namespace rvjbig;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: jbigpage text|halftone|blank|FACE DPI OUT.pbm\nfaces:");
    for (const TextFace& f : TextFaces()) std::fprintf(stderr, " %s", f.name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  DWORD dpi = (DWORD)std::atoi(argv[2]);
  if (dpi < 72 || dpi > 2400) {
    std::fprintf(stderr, "jbigpage: resolution %s out of range\n", argv[2]);
    return 2;
  }
  DWORD rowBytes = A4RowBytes(dpi), height = A4Height(dpi);
  Page page;
  if (std::strcmp(argv[1], "text") == 0) {
    page = TextPage(rowBytes, height, dpi, 1);
  } else if (std::strcmp(argv[1], "halftone") == 0) {
    page = HalftonePage(rowBytes, height, dpi);
  } else if (std::strcmp(argv[1], "blank") == 0) {
    page = WhitePage(rowBytes, height);
  } else if (const TextFace* face = FindTextFace(argv[1])) {
    page = RenderTextPage(*face, dpi);
  } else {
    std::fprintf(stderr, "jbigpage: unknown page kind %s\n", argv[1]);
    return 2;
  }
  if (!WriteFile(argv[3], MakePbm(page, page.Width()))) {
    std::fprintf(stderr, "jbigpage: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
