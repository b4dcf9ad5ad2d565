/*
 * Writes and reads pictures through libpng's simplified API, with Picture's pixel buffer as the
 * direct source or target. Failures return libpng's message, prefixed with the path.
 */
#include "hairylark/png.h"

#include <png.h>

namespace hairylark {

namespace {

// Frees what libpng holds for the image on every path.
struct PngImage {
  png_image image{};
  // libpng checks the version in its calls, so it must be set before the first one.
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

}  // namespace

bool WritePng(const Picture& picture, const std::string& path, std::string& problem) {
  PngImage png;
  png.image.width = static_cast<png_uint_32>(picture.width_px);
  png.image.height = static_cast<png_uint_32>(picture.height_px);
  png.image.format = PNG_FORMAT_RGBA;
  // The row stride of 0 means tightly packed rows, which is how Picture stores them.
  if (png_image_write_to_file(&png.image, path.c_str(), 0, picture.rgba.data(), 0, nullptr) == 0) {
    problem = path + ": " + png.image.message;
    return false;
  }
  return true;
}

std::optional<Picture> ReadPng(const std::string& path, std::string& problem) {
  PngImage png;
  if (png_image_begin_read_from_file(&png.image, path.c_str()) == 0) {
    problem = path + ": " + png.image.message;
    return std::nullopt;
  }
  // Set after the header is read, because that step stores the file's own format here; finishing
  // the read then converts to RGBA.
  png.image.format = PNG_FORMAT_RGBA;
  Picture picture(static_cast<int>(png.image.width), static_cast<int>(png.image.height));
  if (png_image_finish_read(&png.image, nullptr, picture.rgba.data(), 0, nullptr) == 0) {
    problem = path + ": " + png.image.message;
    return std::nullopt;
  }
  return picture;
}

}  // namespace hairylark
