#include "show/show.h"

#include <span>
#include <string_view>

#include "show/caption.h"
#include "show/cascade.h"
#include "show/logo.h"
#include "show/pages.h"
#include "show/panels.h"
#include "show/picture.h"

namespace hairylark::show {

namespace {

// Rows of a page, one under another from where the cursor stands; the break
// key is looked at before each of them.
void PrintRows(Console& console, std::span<const std::string_view> rows) {
  for (const std::string_view row : rows) {
    console.CheckBreak();
    console.PrintLine(row);
  }
}

using Step = void (*)(Console&);

// The show, step by step. RunShow looks at the break key before each step.
constexpr Step kShowSteps[] = {
    // Page 1, the concept page. Row 25 joins the text window, so the page
    // fills rows 1-24 and leaves the cursor on row 25 without scrolling.
    /* 1 */
    [](Console& console) {
      console.SetColour(14, 0, 0);
      console.ClearScreen();
      console.SetTextWindow(1, 25);
    },
    /* 2 */ [](Console& console) { PrintAt(console, 1, 27, kConceptTitle); },
    /* 3 */ [](Console& console) { console.SetColour(15, 0, 0); },
    /* 4-6 */ [](Console& console) { PrintRows(console, kConceptRows); },
    /* 7 */ [](Console& console) { console.ReadKeys(1); },

    // Page 2, the liability page.
    /* 8 */
    [](Console& console) {
      console.SetColour(14, 0, 0);
      console.ClearScreen();
    },
    /* 9 */ [](Console& console) { PrintAt(console, 1, 36, kLiabilityTitle); },
    /* 10 */ [](Console& console) { console.SetColour(15, 0, 0); },
    /* 11-13 */ [](Console& console) { PrintRows(console, kLiabilityRows); },
    /* 14 */ [](Console& console) { console.ReadKeys(1); },

    // Page 3, the ordering page.
    /* 15 */
    [](Console& console) {
      console.SetColour(14, 0, 0);
      console.ClearScreen();
    },
    /* 16 */ [](Console& console) { PrintAt(console, 1, 34, kOrderingTitle); },
    /* 17 */ [](Console& console) { console.SetColour(15, 0, 0); },
    /* 18-19 */ [](Console& console) { PrintRows(console, kOrderingRows); },
    /* 20 */ [](Console& console) { console.SetColour(10, 0, 0); },
    /* 21 */ [](Console& console) { PrintRows(console, kOrderingAddressRows); },
    /* 22 */ [](Console& console) { console.SetColour(15, 0, 0); },
    /* 23-24 */ [](Console& console) { PrintRows(console, kOrderingClosingRows); },
    /* 25 */
    [](Console& console) {
      console.SetColour(20, 0, 0);
      PrintAt(console, 5, 52, kFootnoteMark);
    },
    /* 26 */ [](Console& console) { console.ReadKeys(1); },

    // Page 4, the footnote page.
    /* 27 */
    [](Console& console) {
      console.SetColour(14, 0, 0);
      console.ClearScreen();
    },
    /* 28 */
    [](Console& console) {
      console.SetColour(20, 0, 0);
      PrintAt(console, 2, 7, kFootnoteMark);
    },
    /* 29 */
    [](Console& console) {
      console.SetColour(15, 0, 0);
      console.Locate(2, 9, 0);
    },
    /* 30 */ [](Console& console) { PrintRows(console, kFootnoteRows); },
    /* 31 */ [](Console& console) { console.ReadKeys(1); },

    // The title page, built in this order and never erased.
    /* 32 */
    [](Console& console) {
      console.SetColour(15, 0, 0);
      console.ClearScreen();
    },
    /* 33 */ [](Console& console) { SlideLogo(console); },
    /* 34 */
    [](Console& console) {
      DrawProgrammerPanel(console);
      DrawProducerPanel(console);
      DrawMottoPanel(console);
    },
    // The tune plays on in the background; PlayTune returns once the rest
    // of it fits the tune queue.
    /* 35 */ [](Console& console) { console.PlayTune(kShowTune); },
    /* 36 */ [](Console& console) { RevealCaption(console); },
    /* 37 */ [](Console& console) { DrawColourCascade(console); },
    /* 38 */ [](Console& console) { console.ReadKeys(1); },
    /* 39 */ [](Console& console) { console.EndProgram(); },
};

}  // namespace

void RunShow(Console& console) {
  for (const Step step : kShowSteps) {
    console.CheckBreak();
    step(console);
  }
}

}  // namespace hairylark::show
