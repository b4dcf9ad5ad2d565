# Writes the C++ source that carries the page's font: the gzip-compressed
# PSF file FONT, inflated with GZIP, as an array of bytes in OUTPUT.
execute_process(COMMAND ${GZIP} -dc ${FONT} OUTPUT_FILE ${OUTPUT}.psf RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${FONT} cannot be inflated")
endif()
file(READ ${OUTPUT}.psf hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT} "// Made by the build from ${FONT}, a font of Debian's console-data
// (GPL version 2.0; see FONT-LICENCE.txt beside the pages).

#include \"private/page_font_data.h\"

namespace hairylark {

const std::uint8_t kPageFontPsf[] = {
${bytes}};
const std::size_t kPageFontPsfSize = sizeof kPageFontPsf;

}  // namespace hairylark
")
