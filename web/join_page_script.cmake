# Writes OUTPUT, the pages' script: the files of PARTS (a list, in order)
# one after another in TEMPLATE, at @PAGE_SCRIPT_PARTS@. Their comment
# lines, there for whoever reads the sources, are left out of what every
# page load carries; so a line of the parts that starts with // must be a
# comment (no template string of theirs spans lines).
#
#   cmake -DTEMPLATE=page.js.in -DPARTS="a.js;b.js" -DOUTPUT=page.js -P join_page_script.cmake
set(PAGE_SCRIPT_PARTS "")
foreach(part IN LISTS PARTS)
  file(READ ${part} content)
  string(REGEX REPLACE "(^|\n) *//[^\n]*" "" content "${content}")
  string(REGEX REPLACE "^\n+" "" content "${content}")
  string(APPEND PAGE_SCRIPT_PARTS "${content}")
endforeach()
file(READ ${TEMPLATE} template)
string(CONFIGURE "${template}" script @ONLY)
file(WRITE ${OUTPUT} "${script}")
