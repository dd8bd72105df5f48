#include "rvjob/page_files.h"

#include <string>

#include "rvpng/png_writer.h"

namespace rvjob {

std::vector<std::uint8_t> EncodePbm(const PageBitmap& page) {
  const std::string head = "P4\n" + std::to_string(page.width) + " " + std::to_string(page.height) + "\n";
  std::vector<std::uint8_t> out(head.begin(), head.end());
  out.insert(out.end(), page.bits.begin(), page.bits.end());
  return out;
}

std::vector<std::uint8_t> EncodePng(const PageBitmap& page) {
  return rvpng::Encode(rvpng::MonoImage{page.width, page.height, page.bits.data(), page.rowBytes, true});
}

}  // namespace rvjob
