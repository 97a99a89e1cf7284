# Installs the build into a fresh prefix and checks that every relative link of the installed
# Markdown files (the README and what it links to) names a file that was installed with it, and
# that every in-page link names one of the page's headings.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P installed_links.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  OUTPUT_QUIET
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}): ${errors}")
endif()

set(doc ${PREFIX}/share/doc/tallyday)
set(faults)
foreach(required README.md LICENSE)
  if(NOT EXISTS ${doc}/${required})
    list(APPEND faults "${required} is not installed in share/doc/tallyday")
  endif()
endforeach()

# The anchor a Markdown heading gets: lower case, blanks as hyphens, punctuation dropped.
function(heading_anchors text result)
  string(REGEX MATCHALL "(^|\n)#+ [^\n]*" headings "${text}")
  set(anchors)
  foreach(heading IN LISTS headings)
    string(REGEX REPLACE "^\n?#+ " "" heading "${heading}")
    string(TOLOWER "${heading}" heading)
    string(REGEX REPLACE "[^a-z0-9 _-]" "" heading "${heading}")
    string(REPLACE " " "-" heading "${heading}")
    list(APPEND anchors "${heading}")
  endforeach()
  set(${result} "${anchors}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE pages ${doc}/*.md)
set(readme_links 0)
foreach(page IN LISTS pages)
  file(READ ${page} text)
  # CMake lists split at ";" and keep bracketed runs whole: take both out, marking the links first.
  string(REPLACE "](" "<link>(" text "${text}")
  string(REGEX REPLACE "[][;]" "" text "${text}")
  file(RELATIVE_PATH shown ${doc} ${page})
  get_filename_component(folder ${page} DIRECTORY)
  heading_anchors("${text}" anchors)
  string(REGEX MATCHALL "<link>\\([^)]+\\)" links "${text}")
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^<link>\\((.*)\\)$" "\\1" target "${link}")
    if(target MATCHES "^[a-z]+:")
      continue()  # an address on the web, not part of the installed tree
    endif()
    if(shown STREQUAL "README.md")
      math(EXPR readme_links "${readme_links} + 1")
    endif()
    if(target MATCHES "^#(.*)$")
      set(anchor "${CMAKE_MATCH_1}")
      if(NOT anchor IN_LIST anchors)
        list(APPEND faults "${shown}: ${target} names no heading of the page")
      endif()
      continue()
    endif()
    string(REGEX REPLACE "#.*$" "" file_part "${target}")
    if(NOT EXISTS ${folder}/${file_part})
      list(APPEND faults "${shown}: ${target} is not installed")
    endif()
  endforeach()
endforeach()

# A README without links found means the pattern above no longer matches the Markdown.
if(readme_links EQUAL 0)
  list(APPEND faults "no link found in the installed README.md")
endif()
if(faults)
  list(JOIN faults "\n  " shown_faults)
  message(FATAL_ERROR "the installed documents have dead links:\n  ${shown_faults}")
endif()
message(STATUS "${readme_links} links of the installed README resolve")
