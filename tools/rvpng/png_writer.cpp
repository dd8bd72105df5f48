/*
 * Turns 1-bit grey or RGB rasters into PNG bytes in memory with libpng, and writes those bytes to
 * a file. Each Encode overload checks the pointer and stride, then hands EncodeRows a row
 * function. MonoRow returns the caller's rows in place, and RgbRow unpacks one row of 0x00RRGGBB
 * pixels into a scratch buffer. A libpng error lands in OnError, which copies the message into a
 * Failure and longjmps back into EncodeRows. Finish then turns the outcome into the bytes, or into
 * an empty vector with *error set. Write passes Encode's result to WriteBytes, which writes beside
 * the target and renames.
 */
#include "rvpng/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace rvpng {
namespace {

// A fixed char array rather than a std::string, so the longjmp out of OnError leaves no object
// that needs destroying; longer messages are cut at 159 characters.
struct Failure {
  char message[160] = "";
};

// Must not return to libpng: it records the message and jumps to the setjmp in EncodeRows, which
// then reports failure.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void Append(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

void Flush(png_structp) {}

// Row y of the image in the form the header announces; `scratch` is one row of that form.
using RowSource = const png_byte* (*)(const void* image, std::uint32_t y, png_byte* scratch);

// Everything between setjmp and the end lives in libpng or the caller: a longjmp from libpng
// skips no destructor.
bool EncodeRows(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType, bool invertMono,
                RowSource row, const void* image, png_byte* scratch, std::vector<std::uint8_t>* out,
                Failure* failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, OnError, OnWarning);
  if (!png) {
    std::snprintf(failure->message, sizeof failure->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(failure->message, sizeof failure->message, "out of memory");
    return false;
  }
  // Placed after both structs exist, so the jump target can destroy them; every libpng error from
  // here on makes EncodeRows return false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, Append, Flush);
  png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Filters rarely pay for 1-bit rows; page rasters are mostly long white runs deflate likes.
  if (bitDepth == 1) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  // PNG grey makes 0 black, so printer rasters are inverted as rows are written: with oneIsBlack
  // the byte 0x80 goes out as 0x7F, leftmost pixel black and the other seven white.
  if (invertMono) png_set_invert_mono(png);
  for (std::uint32_t y = 0; y < height; ++y) png_write_row(png, row(image, y, scratch));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

const png_byte* MonoRow(const void* image, std::uint32_t y, png_byte*) {
  auto* m = static_cast<const MonoImage*>(image);
  return m->rows + static_cast<std::size_t>(y) * m->stride;
}

// Splits each pixel into R, G and B bytes: 0x00336699 becomes 0x33, 0x66, 0x99, and the top byte
// is dropped.
const png_byte* RgbRow(const void* image, std::uint32_t y, png_byte* scratch) {
  auto* m = static_cast<const RgbImage*>(image);
  const std::uint32_t* in = m->pixels + static_cast<std::size_t>(y) * m->stride;
  for (std::uint32_t x = 0; x < m->width; ++x) {
    scratch[3 * x] = static_cast<png_byte>(in[x] >> 16);
    scratch[3 * x + 1] = static_cast<png_byte>(in[x] >> 8);
    scratch[3 * x + 2] = static_cast<png_byte>(in[x]);
  }
  return scratch;
}

// Success moves the bytes out; failure returns an empty vector and prefixes libpng's message.
std::vector<std::uint8_t> Finish(bool ok, std::vector<std::uint8_t>& out, const Failure& failure,
                                 std::string* error) {
  if (ok) return std::move(out);
  if (error) *error = std::string("cannot encode the PNG: ") + failure.message;
  return {};
}

bool Refuse(std::string* error, const char* why) {
  if (error) *error = std::string("cannot encode the PNG: ") + why;
  return false;
}

// An empty vector means Encode already failed and set *error, so this returns false without
// touching the file or the message.
bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
  if (bytes.empty()) return false;
  // Written aside and renamed, so a failed write leaves neither a partial nor a stale file.
  const std::string temporary = path + ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    // Checked after close, so a failed open, write or flush all end here, and the partial file is
    // removed.
    if (!file) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      if (error) *error = "cannot write " + path;
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> Encode(const MonoImage& image, std::string* error) {
  std::vector<std::uint8_t> out;
  if (!image.rows && image.height) return Refuse(error, "no pixels"), out;
  // Each row needs one byte per eight pixels, rounded up, so width 10 needs at least 2 bytes; the
  // size_t cast keeps width + 7 from wrapping.
  if (image.stride < (static_cast<std::size_t>(image.width) + 7) / 8) return Refuse(error, "rows shorter than the width"), out;
  Failure failure;
  bool ok = EncodeRows(image.width, image.height, 1, PNG_COLOR_TYPE_GRAY, image.oneIsBlack, MonoRow, &image, nullptr,
                       &out, &failure);
  return Finish(ok, out, failure, error);
}

std::vector<std::uint8_t> Encode(const RgbImage& image, std::string* error) {
  std::vector<std::uint8_t> out;
  if (!image.pixels && image.height) return Refuse(error, "no pixels"), out;
  if (image.stride < image.width) return Refuse(error, "rows shorter than the width"), out;
  // At least three bytes per pixel, the row form RgbRow fills; the mono path passes no scratch at
  // all.
  std::vector<png_byte> scratch(static_cast<std::size_t>(image.width) * 3 + 1);
  Failure failure;
  bool ok = EncodeRows(image.width, image.height, 8, PNG_COLOR_TYPE_RGB, false, RgbRow, &image, scratch.data(), &out,
                       &failure);
  return Finish(ok, out, failure, error);
}

bool Write(const std::string& path, const MonoImage& image, std::string* error) {
  return WriteBytes(path, Encode(image, error), error);
}

bool Write(const std::string& path, const RgbImage& image, std::string* error) {
  return WriteBytes(path, Encode(image, error), error);
}

}  // namespace rvpng
