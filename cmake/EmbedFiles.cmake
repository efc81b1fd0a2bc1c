# goods_embed_files(OUTPUT file.cpp HEADER "path/of/header.h" NAMESPACE ns FILES f1 f2 ...)
# Generates a source file defining `std::span<const EmbeddedFile> embeddedFiles()` in namespace ns,
# one entry per file (its file name and bytes), so data files build into the program.
function(goods_embed_files)
  cmake_parse_arguments(ARG "" "OUTPUT;HEADER;NAMESPACE" "FILES" ${ARGN})
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${ARG_OUTPUT}" "-DHEADER=${ARG_HEADER}" "-DNAMESPACE=${ARG_NAMESPACE}"
            "-DFILES=${ARG_FILES}" -P "${PROJECT_SOURCE_DIR}/cmake/EmbedFilesScript.cmake"
    DEPENDS ${ARG_FILES} "${PROJECT_SOURCE_DIR}/cmake/EmbedFilesScript.cmake"
    COMMENT "Embedding data files into ${ARG_OUTPUT}"
    VERBATIM)
endfunction()
