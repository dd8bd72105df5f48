// Real text pages for the coder's benchmarks: prose set line by line with the engine's own
// fonts, as the driver's band surface receives it, in the coder's polarity (1 = black).
#pragma once

#include <string>
#include <vector>

#include "jbig_pages.h"

namespace rvjbig {

struct TextFace {
  const char* name;   // the benchmark's label, e.g. "times11"
  const char16_t* face;
  double points;
  LONG weight;
  bool italic;
};

// The faces and sizes the benchmarks set pages in.
const std::vector<TextFace>& TextFaces();
const TextFace* FindTextFace(const std::string& name);

// An A4 page at dpi, one-inch margins, lines of prose in the face until the page is full.
Page RenderTextPage(const TextFace& face, DWORD dpi);

}  // namespace rvjbig
