# The command a desktop entry's Exec line gives for a program: its full
# path, quoted only where the path holds a character that the desktop entry
# format reserves (a blank, say), so that checkers such as lintian can find
# the program the line names.
function(hairylark_desktop_command out program)
  if(program MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" program "${program}")
    string(REPLACE "\\" "\\\\" program "${program}")
    set(program "\"${program}\"")
  endif()
  set(${out} "${program}" PARENT_SCOPE)
endfunction()
