# dpv_library(name [AS folder] DEPS ... [EXCLUDE file ...]): one static library per source folder. Sources are
# picked up by glob so that adding a file never needs a CMake edit. AS names the folder that includes
# spell ("uilib" for the UI library's layers, whose headers keep their "uilib/..." paths).
function(dpv_library name)
  cmake_parse_arguments(A "" "AS" "DEPS;EXCLUDE" ${ARGN})
  if(NOT A_AS)
    set(A_AS ${name})
  endif()
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(x ${A_EXCLUDE})
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  file(GLOB _hdr CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _src)
    set(_stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${_stub} "// no sources yet\n")
    set(_src ${_stub})
  endif()
  add_library(${name} STATIC ${_src} ${_hdr})
  # Includes name the folder ("uilib/UIInputState.h"). Each library's include path holds only
  # its own folder, reached through a link, and gets the folders of what it links: including
  # a folder it does not link fails to build.
  set(_inc ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${_inc})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${_inc}/${A_AS} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${_inc})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

set(DPV_XVFB ${CMAKE_SOURCE_DIR}/scripts/with-xvfb.sh)
# The Khronos validation layer leaks when its synchronization checks are on, and the loader has
# unloaded it by the time LeakSanitizer looks, so no suppression can name it: GUI tests and the
# program they run skip the leak check in the sanitizer build (the unit tests keep it).
set(DPV_GUI_TEST_ENV "")
if(DPV_SANITIZE)
  set(DPV_GUI_TEST_ENV "ASAN_OPTIONS=detect_leaks=0")
endif()

# dpv_tests(DEPS ...): every *_test.cpp in the current folder becomes a GoogleTest program
# whose cases ctest lists one by one; every *_guitest.cpp becomes one ctest entry run under
# its own Xvfb with lavapipe (scripts/with-xvfb.sh).
# PREFIX replaces the folder's name at the front of the program names (a library's layers share one).
function(dpv_tests)
  cmake_parse_arguments(A "" "PREFIX" "DEPS" ${ARGN})
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(A_PREFIX)
    set(_folder ${A_PREFIX})
  endif()
  file(GLOB _unit CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB _gui CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_guitest.cpp)
  file(GLOB _support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
  foreach(f ${_unit} ${_gui})
    get_filename_component(_n ${f} NAME_WE)
    set(_t ${_folder}_${_n})
    add_executable(${_t} ${f} ${_support})
    target_include_directories(${_t} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${_t} PRIVATE ${A_DEPS} GTest::gtest_main GTest::gmock)
    target_compile_definitions(${_t} PRIVATE
      DPV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" DPV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
      DPV_RUNTIME_DIR="${DPV_RUNTIME_DIR}")
    set_target_properties(${_t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(f MATCHES "_guitest\\.cpp$")
      add_test(NAME ${_t} COMMAND ${DPV_XVFB} $<TARGET_FILE:${_t}>)
      set_tests_properties(${_t} PROPERTIES TIMEOUT 600 PROCESSORS 2 LABELS gui ENVIRONMENT "${DPV_GUI_TEST_ENV}")
    else()
      gtest_discover_tests(${_t} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 300)
    endif()
  endforeach()
endfunction()
