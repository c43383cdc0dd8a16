# Makes the example working directory and runs rgb565pack in it, showing its
# report. rgb565pack's normal exit status is 1; anything else fails the step.
#   cmake -DMAKE_EXAMPLE=... -DRGB565PACK=... -DDIR=... -P run_example.cmake
file(REMOVE_RECURSE "${DIR}")
execute_process(COMMAND "${MAKE_EXAMPLE}" "${DIR}" COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Running rgb565pack in ${DIR}")
execute_process(COMMAND "${RGB565PACK}" WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "rgb565pack ended with exit status ${status}, not 1")
endif()
foreach(name TABLE.BIN BMPDATA.BIN)
  file(SIZE "${DIR}/BMP_DATA/${name}" bytes)
  message(STATUS "Wrote ${DIR}/BMP_DATA/${name}: ${bytes} bytes")
endforeach()
