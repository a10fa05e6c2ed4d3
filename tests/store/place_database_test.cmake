# cmake -DSCRIPT=<place-database.cmake> -DWORK=<scratch folder> -P place_database_test.cmake
# The program folder's database is placed once and never replaced.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/delivered")
file(WRITE "${WORK}/delivered/HVQBASE.fb" "empty")

execute_process(COMMAND ${CMAKE_COMMAND} -DDELIVERED=${WORK}/delivered/HVQBASE.fb
                        -DTARGET=${WORK}/program/HVQBASE.fb -P ${SCRIPT} RESULT_VARIABLE rc)
file(READ "${WORK}/program/HVQBASE.fb" placed)
if(NOT rc EQUAL 0 OR NOT placed STREQUAL "empty")
  message(FATAL_ERROR "a missing database was not placed (${rc}: '${placed}')")
endif()

file(WRITE "${WORK}/program/HVQBASE.fb" "downloads")
file(WRITE "${WORK}/delivered/HVQBASE.fb" "new schema")
execute_process(COMMAND ${CMAKE_COMMAND} -DDELIVERED=${WORK}/delivered/HVQBASE.fb
                        -DTARGET=${WORK}/program/HVQBASE.fb -P ${SCRIPT} RESULT_VARIABLE rc)
file(READ "${WORK}/program/HVQBASE.fb" kept)
if(NOT rc EQUAL 0 OR NOT kept STREQUAL "downloads")
  message(FATAL_ERROR "an existing database was replaced (${rc}: '${kept}')")
endif()
file(REMOVE_RECURSE "${WORK}")
