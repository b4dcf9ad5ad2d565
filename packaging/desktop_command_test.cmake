# hairylark_desktop_command against the desktop entry format: a path that
# needs no quoting stays bare; one with a reserved character (a blank, a
# quote, &) is quoted, with ", `, $ and \ escaped by a backslash inside the
# quotes, and every backslash written twice in the file's string. Where
# desktop-file-validate is installed, an entry with each command must pass
# it. Run as: cmake -DENTRY=flipsie.desktop.in -DWORK=folder -P this file.
include(${CMAKE_CURRENT_LIST_DIR}/desktop_command.cmake)
set(cases
  "/usr/games/flipsie|/usr/games/flipsie"
  "/home/a b/bin/flipsie|\"/home/a b/bin/flipsie\""
  "/opt/x\"y/flipsie|\"/opt/x\\\\\"y/flipsie\""
  "/opt/$d/flipsie|\"/opt/\\\\$d/flipsie\""
  "/opt/a\\b/flipsie|\"/opt/a\\\\\\\\b/flipsie\""
  "/opt/a&b/flipsie|\"/opt/a&b/flipsie\"")
find_program(validate desktop-file-validate)
set(failures 0)
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 path)
  list(GET parts 1 wanted)
  hairylark_desktop_command(HAIRYLARK_PROGRAM_COMMAND "${path}")
  if(NOT HAIRYLARK_PROGRAM_COMMAND STREQUAL wanted)
    message("${path}: Exec=${HAIRYLARK_PROGRAM_COMMAND}, wanted Exec=${wanted}")
    math(EXPR failures "${failures} + 1")
  endif()
  if(validate)
    math(EXPR index "${index} + 1")
    configure_file(${ENTRY} ${WORK}/case${index}/flipsie.desktop @ONLY)
    execute_process(COMMAND ${validate} ${WORK}/case${index}/flipsie.desktop
      OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR said)
      message("${path}: desktop-file-validate: ${said}")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()
if(NOT validate)
  message("desktop-file-validate is not installed (desktop-file-utils): only the commands checked")
endif()
if(failures)
  message(FATAL_ERROR "${failures} of the desktop entries' commands are wrong")
endif()
