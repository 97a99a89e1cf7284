# Installs the systemd services with the folder of the installed programs written before each
# program's name, so that systemd finds them under any prefix. Only the install knows that folder:
# `cmake --install --prefix` and cpack choose it then. Run through install(CODE) with SOURCE (the
# examples/host/systemd folder), STAGE (a folder of the build for the filled copies), and DOC_DIR
# and BIN_DIR as GNUInstallDirs gives them.
# Two installs of one build into two places at once (the tests) fill copies of their own.
string(MD5 place "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(STAGE "${STAGE}/${place}")
foreach(dir IN ITEMS BIN_DIR DOC_DIR)
  if(IS_ABSOLUTE "${${dir}}")
    set(${dir}_FULL "${${dir}}")
  else()
    set(${dir}_FULL "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()

# The copies in the source name the programs alone, which systemd looks up in /usr/local/bin and
# /usr/bin only. No comment line starts with ExecStart=.
foreach(name IN ITEMS tallyday@.service tallyday-report.service)
  file(READ "${SOURCE}/${name}" text)
  string(FIND "${text}" "\nExecStart=tallyday" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${SOURCE}/${name} starts no program by its name alone")
  endif()
  # file(READ) would drop carriage returns: the services have none.
  string(REPLACE "\nExecStart=tallyday" "\nExecStart=${BIN_DIR_FULL}/tallyday" text "${text}")
  file(WRITE "${STAGE}/${name}" "${text}")
  file(INSTALL DESTINATION "${DOC_DIR_FULL}/examples/host/systemd" TYPE FILE
       FILES "${STAGE}/${name}")
endforeach()
