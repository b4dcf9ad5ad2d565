# Writes OUTPUT: the licence under which the pages carry FONT, the PC's
# font from Debian's console-data, which the build embedded in them.
set(copyright /usr/share/doc/console-data/copyright)
set(gpl /usr/share/common-licenses/GPL-2)
set(copyright_text "(not on the machine that built the pages)\n")
if(EXISTS ${copyright})
  file(READ ${copyright} copyright_text)
endif()
set(gpl_text "(not on the machine that built the pages: https://www.gnu.org/licenses/old-licenses/gpl-2.0.txt)\n")
if(EXISTS ${gpl})
  file(READ ${gpl} gpl_text)
endif()
file(WRITE ${OUTPUT} "The pages hairylar.html and flipsie.html (in hairylar.wasm and
flipsie.wasm) carry the PC's 8 x 16 font ${FONT}
from Debian's console-data package, which is distributed under the GNU
General Public License, version 2.0. Its source is Debian's console-data
source package. The package's copyright file and the licence follow.

==> ${copyright} <==
${copyright_text}
==> ${gpl} <==
${gpl_text}")
