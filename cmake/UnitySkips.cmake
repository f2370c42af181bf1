# nuvela_unity_skips([<dirs...>]): the files of cmake/unity_skip.txt are
# compiled alone, not in a batch (a file whose own helpers share a name with
# another file's), in the source folders given (the current one when none is
# given). The list holds paths from the repository's root, one a line. The
# main tree and the fuzz tree both read it.
function(nuvela_unity_skips)
  get_filename_component(nuvela_repo_root ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.. ABSOLUTE)
  # An edit of the list configures the tree anew at the next build.
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${nuvela_repo_root}/cmake/unity_skip.txt)
  file(STRINGS ${nuvela_repo_root}/cmake/unity_skip.txt lines REGEX "^[^#]")
  set(files)
  foreach(line ${lines})
    list(APPEND files ${nuvela_repo_root}/${line})
  endforeach()
  if(files)
    if(ARGN)
      set_source_files_properties(${files} DIRECTORY ${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    else()
      set_source_files_properties(${files} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endif()
endfunction()
