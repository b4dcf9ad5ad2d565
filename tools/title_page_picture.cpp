// Runs the show in simulated time and writes its finished title page: as an
// SVG picture in the PC's colours (blinking cells blink), and as the plain
// text of tools/screen_text.h that the show's tests compare against.
//
//   title_page_picture --svg docs/title-page.svg --text tests/show/title_page.txt

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "hairylark/cp437.h"
#include "hairylark/simulated.h"
#include "show/show.h"
#include "tools/screen_text.h"
#include "tools/whole_file.h"

namespace hairylark::tools {

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
// The PC's blink: 16 frames of 70 Hz on, 16 off.
constexpr std::string_view kBlinkPeriod = "0.457s";

constexpr const char* kPalette[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};

Screen FinishedTitlePage() {
  SimulatedMachine machine;
  machine.keys.Type("12345", 0);  // every page at once, and the final key
  machine.Run(show::RunShow);
  return machine.console.screen();
}

std::string Rect(int x, int y, int width, int height, const char* colour,
                 std::string_view extra = "") {
  return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" fill=\"" + colour +
         "\"" + std::string(extra) + "/>";
}

// The foreground of one cell. Block, shade and line characters are drawn as
// shapes so that they join up as on the PC; everything else is a character
// of a monospaced font.
std::string Glyph(std::uint8_t code, int x, int y, const char* colour) {
  constexpr int kW = kCellWidth;
  constexpr int kH = kCellHeight;
  constexpr int kLine = 2;              // thickness of a light line
  constexpr int kMiddleX = kW / 2 - 1;  // where a vertical line runs
  constexpr int kMiddleY = kH / 2 - 1;  // where a horizontal line runs
  switch (code) {
    case 0x20:
    case 0x00:
    case 0xFF:
      return "";
    case 0xDB:
      return Rect(x, y, kW, kH, colour);
    case 0xDC:
      return Rect(x, y + kH / 2, kW, kH / 2, colour);
    case 0xDF:
      return Rect(x, y, kW, kH / 2, colour);
    case 0xB0:
      return Rect(x, y, kW, kH, colour, " fill-opacity=\"0.25\"");
    case 0xB1:
      return Rect(x, y, kW, kH, colour, " fill-opacity=\"0.5\"");
    case 0xB2:
      return Rect(x, y, kW, kH, colour, " fill-opacity=\"0.75\"");
    case 0xC4:
      return Rect(x, y + kMiddleY, kW, kLine, colour);
    case 0xB3:
      return Rect(x + kMiddleX, y, kLine, kH, colour);
    case 0xC3:
      return Rect(x + kMiddleX, y, kLine, kH, colour) +
             Rect(x + kMiddleX, y + kMiddleY, kW - kMiddleX, kLine, colour);
    case 0xB4:
      return Rect(x + kMiddleX, y, kLine, kH, colour) +
             Rect(x, y + kMiddleY, kMiddleX + kLine, kLine, colour);
    default:
      break;
  }
  std::string character = Cp437Utf8(code);
  if (character == "&") {
    character = "&amp;";
  } else if (character == "<") {
    character = "&lt;";
  } else if (character == ">") {
    character = "&gt;";
  }
  return "<text x=\"" + std::to_string(x + kW / 2) + "\" y=\"" + std::to_string(y + kH - 4) +
         "\" fill=\"" + colour + "\">" + character + "</text>";
}

std::string Svg(const Screen& screen) {
  const std::string width = std::to_string(kColumns * kCellWidth);
  const std::string height = std::to_string(kRows * kCellHeight);
  std::string backgrounds;
  std::string steady;
  std::string blinking;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const ScreenCell& cell = screen.Cell(row, column);
      const int x = (column - 1) * kCellWidth;
      const int y = (row - 1) * kCellHeight;
      const int background = (cell.attribute >> 4) & 0x07;
      if (background != 0) {
        backgrounds += Rect(x, y, kCellWidth, kCellHeight, kPalette[background]) + "\n";
      }
      const std::string glyph = Glyph(cell.code, x, y, kPalette[cell.attribute & 0x0F]);
      if (!glyph.empty()) {
        ((cell.attribute & 0x80) != 0 ? blinking : steady) += glyph + "\n";
      }
    }
  }
  const CursorState& cursor = screen.Cursor();
  if (cursor.visible) {
    // The PC's cursor: the bottom two scan lines of its cell, in the cell's
    // foreground, blinking.
    const int column = std::min(cursor.column, kColumns);
    const ScreenCell& cell = screen.Cell(cursor.row, column);
    blinking += Rect((column - 1) * kCellWidth, cursor.row * kCellHeight - 3, kCellWidth, 2,
                     kPalette[cell.attribute & 0x0F]) +
                "\n";
  }

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
         "\" viewBox=\"0 0 " + width + " " + height + "\" shape-rendering=\"crispEdges\">\n";
  svg += "<title>HAIRYLAR: the finished title page</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"" + std::string(kPalette[0]) + "\"/>\n";
  svg += backgrounds;
  svg +=
      "<g font-family=\"DejaVu Sans Mono, Consolas, monospace\" font-size=\"13\" "
      "text-anchor=\"middle\">\n";
  svg += steady;
  svg += "<g>\n<animate attributeName=\"visibility\" values=\"visible;hidden\" dur=\"" +
         std::string(kBlinkPeriod) + "\" calcMode=\"discrete\" repeatCount=\"indefinite\"/>\n";
  svg += blinking;
  svg += "</g>\n</g>\n</svg>\n";
  return svg;
}

}  // namespace

}  // namespace hairylark::tools

int main(int argc, char** argv) {
  using hairylark::tools::WriteWholeFile;
  if (argc < 3 || argc % 2 == 0) {
    std::cerr << "usage: title_page_picture [--svg FILE] [--text FILE]\n";
    return 2;
  }
  const hairylark::Screen screen = hairylark::tools::FinishedTitlePage();
  for (int at = 1; at + 1 < argc; at += 2) {
    const std::string_view option = argv[at];
    const std::string path = argv[at + 1];
    std::string contents;
    if (option == "--svg") {
      contents = hairylark::tools::Svg(screen);
    } else if (option == "--text") {
      contents = hairylark::tools::ScreenText(screen);
    } else {
      std::cerr << "title_page_picture: unknown option " << option << "\n";
      return 2;
    }
    if (!WriteWholeFile(path, contents)) {
      std::cerr << "title_page_picture: cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}
