# cmake -DDELIVERED=<new database> -DTARGET=<program folder database> -P place-database.cmake
# Places the delivered database unless the program folder already has one.
if(NOT EXISTS "${TARGET}")
  get_filename_component(folder "${TARGET}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${DELIVERED}" "${TARGET}.new")
  file(RENAME "${TARGET}.new" "${TARGET}")
  message(STATUS "Placed the delivered database in ${TARGET}")
endif()
