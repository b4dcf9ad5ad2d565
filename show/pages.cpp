/*
 * Holds the wording of the information pages as constant tables, which RunShow hands to PrintRows.
 * Rows are printed from wherever the cursor stands, so the length of a table fixes the screen row
 * of whatever is printed after it. Colours, cursor moves and key waits are steps in show.cpp; the
 * ordering page is split into three tables where its colour changes. The address lines come from
 * the build and are checked at compile time.
 */
#include "show/pages.h"

// The two lines of the label's postal address on the ordering page, set by
// the build (HAIRYLARK_ADDRESS_LINE_1 and _2 in CMake).
#if !defined(HAIRYLARK_ADDRESS_LINE_1) || !defined(HAIRYLARK_ADDRESS_LINE_2)
#error "the build sets HAIRYLARK_ADDRESS_LINE_1 and HAIRYLARK_ADDRESS_LINE_2"
#endif

namespace hairylark::show {

namespace {

// An address line stands after 25 blanks and must end on the page; it is
// plain text, so that nothing in it can act as a control code.
consteval bool FitsTheAddressBlock(std::string_view line) {
  // Has to equal the number of blanks before the macros in kOrderingAddressRows; the 55 in the
  // assertion messages is 80 - 25, so all of these change together.
  constexpr std::size_t kIndent = 25;
  constexpr std::size_t kPageWidth = 80;
  for (const char ch : line) {
    // Bytes from 0x80 up are negative where char is signed and fail the first test; where it is
    // unsigned they fail the second.
    if (ch < 0x20 || ch > 0x7E) {
      return false;
    }
  }
  // A line of 55 characters gives 25 + 55 = 80 and passes; one of 56 gives 81 and stops the build.
  return !line.empty() && kIndent + line.size() <= kPageWidth;
}
static_assert(FitsTheAddressBlock(HAIRYLARK_ADDRESS_LINE_1),
              "HAIRYLARK_ADDRESS_LINE_1 must be 1 to 55 printable ASCII characters");
static_assert(FitsTheAddressBlock(HAIRYLARK_ADDRESS_LINE_2),
              "HAIRYLARK_ADDRESS_LINE_2 must be 1 to 55 printable ASCII characters");

}  // namespace

// clang-format off

const std::array<std::string_view, 23> kConceptRows = {
    "  ",
    "      HairyLark Software is the creation of its founder, GizmoGus, who",
    "      declared himself immortal one drizzly Tuesday and has not shut up",
    "      about it since. HairyLark uses a sly and thrifty method of ",  // ends in a blank
    "      distribution: you, the user, upload our programs to other boards",
    "      for download credit. You get your software for free, and we",
    "      get spread far and wide without spending a dime. That keeps our",
    "      costs so low that HairyLark need not live on your payments, and",
    "      that leaves GizmoGus more time for writing programs and less time",
    "      for licking stamps. Be warned that all HairyLark programs are made",
    "      to amuse you, not to be of any use. If you need something",
    "      useful, buy a toaster. If you do like our programs, or",
    "      if you have some money lying about that you have no use for,",
    "      feel free to send some of it our way. All GizmoGus wants is one",
    "      million dollars, so that he can retire to the moon, which as an",
    "      immortal he would enjoy until the end of time. If you cannot",
    "      spare a million, then half a million will do, and if you cannot",
    "      spare that either, we will accept whatever is in your pockets. Do",
    "      not send coins, though; they rattle and wake up GizmoGus. In",
    "      the meantime, copy the program for all of your friends, upload it",
    "      to every board you can dial and spread the word far and wide.",
    "      So always remember the HairyLark motto--`We'll Distribute Anything.'",
    "                                                 PRESS ANY KEY",
};

// The prompt in the last entry is only text; the wait itself is the ReadKeys step that follows
// this table in RunShow.
const std::array<std::string_view, 14> kLiabilityRows = {
    "                              ",
    "        HairyLark Software and its programmers take no blame ",  // ends in a blank
    "        for any damage this program may do to your system, be it",
    "        to your hard disk, your floppies, your data or your sanity. ",  // ends in a blank
    "        You run this program at your own risk. Anything that goes",
    "        wrong, breaks, smokes or acts strange afterwards is your ",  // ends in a blank
    "        problem, not ours. When your computer explodes, that is your",
    "        problem. If your monitor stops showing the colour red, guess",
    "        whose problem that is. Right, yours. And please do not send us",
    "        a letter bomb over it, unless it comes with your donation.",
    "        In that case we will happily overlook the ticking, the smoke,",
    "        the burnt eyebrows and the crater by the mailbox, and we ",  // ends in a blank
    "        will say thank you.  ",  // ends in two blanks
    "                                                 PRESS ANY KEY.",
};

// The two blanks after "autograph" leave room for the footnote mark. Its row is the 4th entry, so
// it stands on row 5, and 8 blanks plus 43 characters end at column 51; RunShow puts the mark at
// column 52. Rewording that row or adding one above it means moving the mark too.
const std::array<std::string_view, 13> kOrderingRows = {
    "",
    "        If you send a donation of $5 or more, you will receive three",
    "        marvellous prizes. First, you get the genuine, hand-signed",
    "        and only mildly smudged, personal autograph  of the great, the",
    "        immortal GizmoGus, our executive producer and all-round legend.",
    "        Second, you get a lifetime membership in HairyLark Software,",
    "        which means that your name goes on a list that we will never ",  // ends in a blank
    "        sell, rent, lend or pass on to anyone, not even for money. ",  // ends in a blank
    "        Third, you get a floppy with the latest version of this program",
    "        and a heap of other HairyLark software. To earn all this, write",
    "        your name, your address, the program's name and any comments or",
    "        complaints you have on a paper napkin and mail it with your ",  // ends in a blank
    "        donation to the following address before we move again.  ",  // ends in two blanks
};

// The indent and the macro are joined as adjacent string literals, so each macro has to expand to
// a quoted literal.
const std::array<std::string_view, 5> kOrderingAddressRows = {
    "        ",
    "                         HairyLark Software",
    "                         " HAIRYLARK_ADDRESS_LINE_1,
    "                         " HAIRYLARK_ADDRESS_LINE_2,
    "        ",
};

// Starts on row 20, after 1 + 13 + 5 rows. The footnote mark is drawn after this table because it
// takes the cursor back up to row 5.
const std::array<std::string_view, 4> kOrderingClosingRows = {
    "        Thank you for your support! Every cent goes to the education fund",
    "        of a talented young high-school student, who promises to remember",
    "        you in his will. Just how, he did not say.",
    "                                                 PRESS ANY KEY.",
};

// The first entry has no indent because RunShow first puts the cursor at row 2, column 9, past the
// mark; the others start at column 1 and reach column 9 through their 8 blanks.
const std::array<std::string_view, 6> kFootnoteRows = {
    "The autograph may be waived by anyone for whom belief in the founder's",
    "        immortality causes psychological, spiritual or digestive troubles.",
    "        Those poor souls may instead ask for the autograph of our second ",  // ends in a blank
    "        programmer, Quokka, who claims to be a mere fifty percent immortal.",
    "        Half an immortal is easier to stomach for the religious and the ",  // ends in a blank
    "        queasy alike, and his handwriting is nicer too.",
};

// clang-format on

}  // namespace hairylark::show
