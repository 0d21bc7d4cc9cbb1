# Run by CPack once the package's files are staged: a game's program goes
# to /usr/games in a Debian package, where `cmake --install` puts bin/.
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
if(NOT staged_programs)
  message(FATAL_ERROR "package: no bin/ashcomb staged under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
