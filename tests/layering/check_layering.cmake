# cmake -DBUILD_DIR=... -DTARGETS=a;b -DHEADERS=x.h;y.h -P check_layering.cmake
# Each target must fail to build because its one header is not found; the control must build.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target layering_control
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "layering_control does not build:\n${out}")
endif()
foreach(target header IN ZIP_LISTS TARGETS HEADERS)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${target} built: its library reaches ${header}")
  endif()
  # GCC and Clang word it differently.
  string(REGEX MATCH "${header}(: No such file|' file not found)" found "${out}")
  if(NOT found)
    message(FATAL_ERROR "${target} failed for another reason than ${header} not found:\n${out}")
  endif()
  message(STATUS "${target}: ${header} not found, as it should be")
endforeach()
