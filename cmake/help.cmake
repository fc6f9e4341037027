# The help file cassivo.chm, compiled from docs/help with chmcmd beside cassivo.exe, where the
# program looks for it.
find_program(CASSIVO_CHMCMD chmcmd)
if(NOT CASSIVO_CHMCMD)
    message(STATUS "chmcmd not found: the help file is not built (Debian package fp-utils)")
    return()
endif()

file(GLOB_RECURSE cassivo_help_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/help/*)
set(CASSIVO_HELP_FILE ${CMAKE_CURRENT_BINARY_DIR}/cassivo.chm)
add_custom_command(OUTPUT ${CASSIVO_HELP_FILE}
    COMMAND ${CMAKE_COMMAND} -DCHMCMD=${CASSIVO_CHMCMD} -DSOURCE=${PROJECT_SOURCE_DIR}/docs/help
        -DSTAGE=${CMAKE_CURRENT_BINARY_DIR}/help -DOUTPUT=${CASSIVO_HELP_FILE}
        -P ${PROJECT_SOURCE_DIR}/cmake/compile_help.cmake
    DEPENDS ${cassivo_help_sources} ${PROJECT_SOURCE_DIR}/cmake/compile_help.cmake
    COMMENT "Compiling the help file cassivo.chm")
add_custom_target(cassivo_help ALL DEPENDS ${CASSIVO_HELP_FILE})
