// screen-image: builds screen image files from their text form, turns them
// back into it, and shows them in a terminal or as a PNG picture.

#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "board/screen_image.h"
#include "hairylark/errors.h"
#include "tools/screen_picture.h"
#include "tools/whole_file.h"

#ifdef HAIRYLARK_SCREEN_IMAGE_PNG
#include "hairylark/font.h"
#include "hairylark/page_picture.h"
#include "hairylark/png.h"
#endif

namespace {

using hairylark::tools::Page;
using hairylark::tools::ReadWholeFile;
using hairylark::tools::ScreenPicture;
using hairylark::tools::WriteWholeFile;

// The png lines depend on the same macro as the png branch in main, so the usage text lists
// exactly the commands this build accepts.
constexpr const char* kUsage =
    "usage: screen-image build TEXT FILE   make the screen image FILE from its text form\n"
    "       screen-image text FILE [TEXT]  the text form of FILE (on standard output without "
    "TEXT)\n"
    "       screen-image show FILE         FILE as FLIPSIE shows it, in 24-bit colour\n"
#ifdef HAIRYLARK_SCREEN_IMAGE_PNG
    "       screen-image png FILE PNG      FILE as FLIPSIE shows it, as a picture in the PC's "
    "font\n"
#endif
    ;

// Returns 1 so that callers can report and leave in one statement; main keeps 2 for a command line
// it cannot match.
int Fail(const std::string& message) {
  std::cerr << "screen-image: " << message << "\n";
  return 1;
}

// The image file is opened only once the text has parsed, so a faulty text leaves an existing
// image as it was.
int Build(const std::string& text_path, const std::string& image_path) {
  const std::optional<std::string> text = ReadWholeFile(text_path);
  if (!text) {
    return Fail("cannot read " + text_path);
  }
  const hairylark::tools::ParsedPicture parsed = hairylark::tools::ParsePictureText(*text);
  if (!parsed.picture) {
    return Fail(text_path + ": " + parsed.error);
  }
  if (!WriteWholeFile(image_path, hairylark::tools::EncodeScreenImage(*parsed.picture))) {
    return Fail("cannot write " + image_path);
  }
  return 0;
}

// Notes go to standard error, which keeps the text form on standard output fit for redirecting.
// Notes alone don't change the exit code: a file decoded with losses still gives 0.
int Text(const std::string& image_path, const std::optional<std::string>& text_path) {
  const std::optional<std::string> file = ReadWholeFile(image_path);
  if (!file) {
    return Fail("cannot read " + image_path);
  }
  const hairylark::tools::DecodedImage decoded = hairylark::tools::DecodeScreenImage(*file);
  // Printed before the picture is tested, because without a picture the notes are the only
  // explanation given.
  for (const std::string& note : decoded.notes) {
    std::cerr << "screen-image: " << image_path << ": " << note << "\n";
  }
  if (!decoded.picture) {
    return 1;
  }
  const std::string text = hairylark::tools::FormatPictureText(*decoded.picture);
  if (!text_path) {
    std::cout << text;
    return std::cout ? 0 : 1;
  }
  return WriteWholeFile(*text_path, text) ? 0 : Fail("cannot write " + *text_path);
}

// The wording completes the "on ..." message in LoadPage. Without a default case, a compiler that
// checks enum switches can point out a step added later; the final return covers values outside
// the enum's names.
std::string_view StepName(hairylark::board::LoadStep step) {
  switch (step) {
    case hairylark::board::LoadStep::kOpen:
      return "opening it";
    case hairylark::board::LoadStep::kHead:
      return "reading its head";
    case hairylark::board::LoadStep::kData:
      return "reading its data";
  }
  return "loading it";
}

// Separates "draw it, but exit with 1" (kPartly) from "nothing to draw" (kNothing).
enum class Loaded { kWhole, kPartly, kNothing };

// The screen as FLIPSIE shows it after loading the file onto its cleared
// board screen; data shorter than the head says leave what arrived. A
// failure is named on standard error.
Loaded LoadPage(const std::string& image_path, Page& page) {
  // Callers pass a zeroed page, and the read below stores only the bytes that arrive, so the
  // cleared cells must be in place first.
  page = ScreenPicture::FilledPage();
  const hairylark::board::ScreenImageRead read =
      hairylark::board::ReadScreenImage(image_path, [&page](int address, std::string_view bytes) {
        for (const char byte : bytes) {
          // Two addresses share a cell: 160 is the code of cell 80, 161 its attribute, and 162 the
          // code of cell 81. A run of bytes may therefore start or end in mid-cell. Array indexing
          // isn't range checked, so addresses must lie within the page.
          hairylark::ScreenCell& cell = page[static_cast<std::size_t>(address / 2)];
          (address % 2 == 0 ? cell.code : cell.attribute) = static_cast<std::uint8_t>(byte);
          ++address;
        }
      });
  if (!read.failure) {
    return Loaded::kWhole;
  }
  std::cerr << "screen-image: " << image_path << ": " << hairylark::ErrorMessage(read.failure->code)
            << " on " << StepName(read.failure->step) << "\n";
  // A failure in the data step counts as partly loaded even if no byte arrived; the page is then
  // the cleared screen.
  return read.failure->step == hairylark::board::LoadStep::kData ? Loaded::kPartly
                                                                 : Loaded::kNothing;
}

// A partly loaded page is still drawn, but the exit code is 1 so that scripts notice.
int Show(const std::string& image_path) {
  Page page{};
  const Loaded loaded = LoadPage(image_path, page);
  if (loaded != Loaded::kNothing) {
    std::cout << hairylark::tools::RenderAnsi(page) << std::flush;
  }
  return loaded == Loaded::kWhole ? 0 : 1;
}

#ifdef HAIRYLARK_SCREEN_IMAGE_PNG
// The image is loaded before the font, so an unreadable image is reported first and no PNG is
// written. As in Show, a partial page gives a picture and exit code 1.
int Png(const std::string& image_path, const std::string& png_path) {
  Page page{};
  const Loaded loaded = LoadPage(image_path, page);
  if (loaded == Loaded::kNothing) {
    return 1;
  }
  std::string problem;
  const std::optional<hairylark::Font> font = hairylark::LoadPcFont(problem);
  if (!font) {
    return Fail("no PC font (" + problem + "); install console-data or unifont");
  }
  hairylark::PageContent content;
  content.cells = page;
  if (!hairylark::WritePng(hairylark::RenderPage(*font, content), png_path, problem)) {
    return Fail(problem);
  }
  return loaded == Loaded::kWhole ? 0 : 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 3 && arguments[0] == "build") {
    return Build(arguments[1], arguments[2]);
  }
  if ((arguments.size() == 2 || arguments.size() == 3) && arguments[0] == "text") {
    // An absent TEXT becomes nullopt, which Text takes as standard output; an empty argument would
    // still count as a path.
    return Text(arguments[1],
                arguments.size() == 3 ? std::optional<std::string>(arguments[2]) : std::nullopt);
  }
  if (arguments.size() == 2 && arguments[0] == "show") {
    return Show(arguments[1]);
  }
#ifdef HAIRYLARK_SCREEN_IMAGE_PNG
  if (arguments.size() == 3 && arguments[0] == "png") {
    return Png(arguments[1], arguments[2]);
  }
#endif
  // Reached for an unknown command and also for a known one with the wrong number of arguments,
  // such as build with one path.
  std::fputs(kUsage, stderr);
  return 2;
}
