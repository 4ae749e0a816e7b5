# Run by cpack once it has made a package (CPACK_POST_BUILD_SCRIPTS). cpack gives the .deb's ar
# members (debian-binary, control.tar.*, data.tar.*) whatever mode the builder's umask left on
# them, rw-rw-r-- under umask 002; each becomes rw-r--r--, as under umask 022, so the package is
# the same bit for bit under any umask. Only the eight bytes of each mode field change.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  file(READ ${deb} magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${deb} is not an ar archive")
  endif()
  file(SIZE ${deb} size)
  set(fixed_mode ${deb}.mode)
  file(WRITE ${fixed_mode} "100644  ")
  set(offset 8)
  while(offset LESS size)
    # A member's header: name 16, time 12, owner 6, group 6, mode 8, size 10, then "`\n".
    file(READ ${deb} header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 40 8 mode)
    string(SUBSTRING "${header}" 48 10 length)
    string(STRIP "${length}" length)
    if(NOT length MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${deb}: no ar member header at byte ${offset}")
    endif()
    if(NOT mode STREQUAL "100644  ")
      math(EXPR at "${offset} + 40")
      execute_process(COMMAND dd if=${fixed_mode} of=${deb} bs=1 seek=${at} conv=notrunc status=none
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()
    math(EXPR offset "${offset} + 60 + ${length} + ${length} % 2")
  endwhile()
  file(REMOVE ${fixed_mode})
endforeach()
