# Run by CPack once the package's files are staged: a game's program goes
# to /usr/games in a Debian package, where `cmake --install` puts bin/
# (unless configured with -DCMAKE_INSTALL_BINDIR=games); and the package is
# dated for a build that gives the same .deb each time.
file(GLOB_RECURSE staged_programs LIST_DIRECTORIES false
  "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/ashcomb" "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/bin/ashcomb")
foreach(program IN LISTS staged_programs)
  get_filename_component(bin_dir "${program}" DIRECTORY)
  get_filename_component(prefix "${bin_dir}" DIRECTORY)
  file(MAKE_DIRECTORY "${prefix}/games")
  file(RENAME "${program}" "${prefix}/games/ashcomb")
  file(GLOB left "${bin_dir}/*")
  if(NOT left)
    file(REMOVE_RECURSE "${bin_dir}")
  endif()
endforeach()
if(NOT staged_programs AND NOT EXISTS "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/games/ashcomb")
  message(FATAL_ERROR "package: no bin/ashcomb staged under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
# The compiler's name and version in .comment are of no use in a package
# (Debian's dh_strip takes the section out too).
file(GLOB_RECURSE packaged_programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/games/ashcomb")
find_program(objcopy NAMES objcopy)
if(objcopy)
  foreach(program IN LISTS packaged_programs)
    execute_process(COMMAND "${objcopy}" --remove-section=.comment "${program}" RESULT_VARIABLE objcopy_result)
    if(NOT objcopy_result EQUAL 0)
      message(FATAL_ERROR "package: objcopy failed on ${program}")
    endif()
  endforeach()
endif()

# The date of every file in the package, and of the package's own archives:
# SOURCE_DATE_EPOCH when it is set, else the last commit's date, else the
# newest changelog entry's; CPack's Debian generator reads it from the
# environment.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "")
  if(CPACK_ASHCOMB_GIT AND EXISTS "${CPACK_ASHCOMB_SOURCE_DIR}/.git")
    execute_process(COMMAND "${CPACK_ASHCOMB_GIT}" log -1 --format=%ct
      WORKING_DIRECTORY "${CPACK_ASHCOMB_SOURCE_DIR}" OUTPUT_VARIABLE epoch
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    file(STRINGS "${CPACK_ASHCOMB_SOURCE_DIR}/doc/changelog" trailer REGEX "^ -- " LIMIT_COUNT 1)
    string(REGEX REPLACE "^.*>  " "" changelog_date "${trailer}")
    execute_process(COMMAND date -d "${changelog_date}" +%s OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "package: no date for SOURCE_DATE_EPOCH (set it)")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  message(STATUS "package: files dated ${epoch} (the last commit; set SOURCE_DATE_EPOCH to choose)")
endif()
