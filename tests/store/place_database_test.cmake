# cmake -DSCRIPT=<place-database.cmake> -DWORK=<scratch folder> -P place_database_test.cmake
# The program folder's database is placed once and never replaced.
function(place_and_expect delivered expected)
  file(WRITE "${WORK}/delivered/HVQBASE.fb" "${delivered}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DDELIVERED=${WORK}/delivered/HVQBASE.fb
                          -DTARGET=${WORK}/program/HVQBASE.fb -P ${SCRIPT} RESULT_VARIABLE rc)
  file(READ "${WORK}/program/HVQBASE.fb" found)
  if(NOT rc EQUAL 0 OR NOT found STREQUAL expected)
    message(FATAL_ERROR "program folder holds '${found}' (exit ${rc}), expected '${expected}'")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
place_and_expect("empty" "empty")           # missing: placed
file(WRITE "${WORK}/program/HVQBASE.fb" "downloads")
place_and_expect("new schema" "downloads")  # present: kept
file(REMOVE_RECURSE "${WORK}")
