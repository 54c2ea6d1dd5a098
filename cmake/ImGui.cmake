# Dear ImGui from Debian's source package (fetched by scripts/setup.sh), built with our
# config header and our small patch to PrimReserve. The source is copied into the build
# tree and patched there; nothing of it is committed.
set(DPV_IMGUI_SRC ${DPV_DEPS_DIR}/imgui)
if(NOT EXISTS ${DPV_IMGUI_SRC}/imgui.cpp)
  message(FATAL_ERROR "Dear ImGui source not found in ${DPV_IMGUI_SRC}: run scripts/setup.sh")
endif()

set(DPV_IMGUI_DIR ${CMAKE_BINARY_DIR}/imgui-src)
set(_patch ${CMAKE_SOURCE_DIR}/scripts/imgui/prim_reserve_image_index.patch)
file(SHA256 ${_patch} _patch_hash)
file(SHA256 ${DPV_IMGUI_SRC}/imgui_draw.cpp _src_hash)
set(_stamp "${_patch_hash}-${_src_hash}")
if(EXISTS ${DPV_IMGUI_DIR}/.stamp)
  file(READ ${DPV_IMGUI_DIR}/.stamp _old_stamp OPTIONAL)
endif()
if(NOT "${_old_stamp}" STREQUAL "${_stamp}")
  file(REMOVE_RECURSE ${DPV_IMGUI_DIR})
  file(MAKE_DIRECTORY ${DPV_IMGUI_DIR})
  foreach(f imgui.cpp imgui_draw.cpp imgui_widgets.cpp imgui_tables.cpp imgui.h imgui_internal.h
            imstb_rectpack.h imstb_textedit.h imstb_truetype.h imconfig.h)
    file(COPY ${DPV_IMGUI_SRC}/${f} DESTINATION ${DPV_IMGUI_DIR})
  endforeach()
  find_program(PATCH_PROGRAM patch REQUIRED)
  execute_process(COMMAND ${PATCH_PROGRAM} -p1 -i ${_patch}
                  WORKING_DIRECTORY ${DPV_IMGUI_DIR} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "Could not apply ${_patch} to Dear ImGui")
  endif()
  file(WRITE ${DPV_IMGUI_DIR}/.stamp "${_stamp}")
endif()

add_library(imgui STATIC
  ${DPV_IMGUI_DIR}/imgui.cpp
  ${DPV_IMGUI_DIR}/imgui_draw.cpp
  ${DPV_IMGUI_DIR}/imgui_widgets.cpp
  ${DPV_IMGUI_DIR}/imgui_tables.cpp)
target_include_directories(imgui SYSTEM PUBLIC ${DPV_IMGUI_DIR} ${CMAKE_SOURCE_DIR}/scripts/imgui)
target_compile_definitions(imgui PUBLIC IMGUI_USER_CONFIG="dpv_imconfig.h")
target_compile_options(imgui PRIVATE -w)
