# dpv_image_decoders(target): compiles the thumbnail decoders into target, with only what they
# need (libjpeg-turbo, libspng, stb_image, foundation). They are built apart from the app library
# for the programs that hold nothing but decoders: the decoding process and the fuzz targets.
# New decoder files named app/thumbnails/c_ImageDecode*.cpp are picked up here.
find_package(JPEG REQUIRED)
pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)

function(dpv_image_decoders target)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/thumbnails/c_ImageDecode*.cpp
       ${CMAKE_SOURCE_DIR}/app/thumbnails/c_ImageScaler.cpp ${CMAKE_SOURCE_DIR}/app/thumbnails/c_ImageOrient.cpp)
  target_sources(${target} PRIVATE ${_src})
  # The includes name their folders ("thumbnails/c_ImageDecode.h", "uilib/UIImagePixels.h").
  set(_inc ${CMAKE_BINARY_DIR}/include/imagedecoders)
  file(MAKE_DIRECTORY ${_inc})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/app/thumbnails ${_inc}/thumbnails SYMBOLIC)
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/uilib/core ${_inc}/uilib SYMBOLIC)
  target_include_directories(${target} PRIVATE ${_inc} /usr/include/stb)
  target_link_libraries(${target} PRIVATE foundation JPEG::JPEG PkgConfig::SPNG stb)
endfunction()
