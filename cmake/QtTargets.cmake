# Settings every Qt target of the project shares, and the helper that adds a Qt Test program.
# Included where a Qt target is defined; only used when GOODS_BUILD_UI is on.

# moc for this target only, no implicit byte-string <-> QString conversions (texts are GBK inside,
# so every Qt string must come from an explicit conversion), and the project's warnings.
function(goods_qt_target target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY)
  goods_strict_warnings(${target})
endfunction()

# Qt's offscreen platform on Windows reads its fonts from files in one folder, not from the system:
# under wine the tests get a folder of links to Debian's Latin and Chinese fonts. Without a console
# Qt Test would report to the debugger alone, so it is told to write to the streams.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(goods_offscreen_fonts "${CMAKE_BINARY_DIR}/offscreen-fonts")
  file(MAKE_DIRECTORY "${goods_offscreen_fonts}")
  foreach(font IN ITEMS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
                        /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
                        /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
                        /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc)
    get_filename_component(font_name "${font}" NAME)
    if(EXISTS "${font}" AND NOT EXISTS "${goods_offscreen_fonts}/${font_name}")
      file(CREATE_LINK "${font}" "${goods_offscreen_fonts}/${font_name}" SYMBOLIC)
    endif()
  endforeach()
  set(goods_qt_test_environment "QT_QPA_PLATFORM=offscreen" "QT_QPA_FONTDIR=Z:${goods_offscreen_fonts}"
      "QT_FORCE_STDERR_LOGGING=1")
else()
  set(goods_qt_test_environment "QT_QPA_PLATFORM=offscreen")
endif()

# goods_add_qt_test(NAME name SOURCES files... LIBRARIES libs...)
# Builds one Qt Test program and registers it with CTest, run on the offscreen platform.
function(goods_add_qt_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  goods_qt_target(${ARG_NAME})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARIES} Qt6::Test)
  target_compile_definitions(${ARG_NAME} PRIVATE GOODS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  set_tests_properties(${ARG_NAME} PROPERTIES
    ENVIRONMENT "${goods_qt_test_environment}"
    TIMEOUT 180)
endfunction()
