# Each layer of the program is a library that sees the headers of its own
# folder and of the layers it links, and nothing else: a layer's public
# include folder lives in the build tree and holds links to its own headers
# under their usual paths ("store/DataSet.h"). An include of a layer above,
# or of one the library does not link, is then not found and stops the build.

# hvq_add_layer(<target> <folder>) makes the static library <target> for the
# source folder <folder> (relative to the source root), with the project's
# compile settings and the include folder that exposes <folder>.
# With FILES_ONLY only the headers directly in <folder> are exposed, not its
# subfolders (which are layers of their own).
function(hvq_add_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 layer "FILES_ONLY" "" "")
  add_library(${target} STATIC)
  target_link_libraries(${target} PRIVATE hvq_compile_settings)
  hvq_expose_folder(${target} ${folder} ${ARGN})
endfunction()

# hvq_expose_folder(<target> <folder> [FILES_ONLY]) gives <target> (a library
# or a program) a public include folder exposing <folder> alone.
function(hvq_expose_folder target folder)
  cmake_parse_arguments(PARSE_ARGV 2 layer "FILES_ONLY" "" "")
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  set(exposed ${root}/${folder})
  if(layer_FILES_ONLY)
    file(MAKE_DIRECTORY ${exposed})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    foreach(header ${headers})
      get_filename_component(name ${header} NAME)
      file(REMOVE ${exposed}/${name})
      file(CREATE_LINK ${header} ${exposed}/${name} SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent ${exposed} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(REMOVE ${exposed})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${exposed} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
