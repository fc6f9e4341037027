# Third-party libraries: Debian's packages for the native build; for the Windows build the same
# sources compiled with the cross compiler (never /usr/include on a mingw include path).

if(WIN32)
    # The simulators run on Linux beside Wine: they come from the native build.
    set(CASSIVO_NATIVE_BUILD ${CMAKE_SOURCE_DIR}/build/native CACHE PATH "Native build tree with mdb-sim")
    set(CASSIVO_MDB_SIM ${CASSIVO_NATIVE_BUILD}/tools/mdb-sim/mdb-sim)

    # Where the sources of the libraries are; the defaults are where Debian and install-deps put
    # them, and a build on Windows points them elsewhere.
    set(CASSIVO_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source folder")
    set(CASSIVO_JSON_HEADERS /usr/include CACHE PATH "The folder that holds nlohmann/json.hpp's nlohmann/")
    set(CASSIVO_UTF8CPP_HEADERS /usr/include/utf8cpp CACHE PATH "The folder that holds utf8.h and utf8/")
    set(CASSIVO_CLI11_HEADERS /usr/include CACHE PATH "The folder that holds CLI11's CLI/")
    set(CASSIVO_PUGIXML_SOURCE ${CMAKE_SOURCE_DIR}/.deps/pugixml/src CACHE PATH "pugixml's src folder")

    # GoogleTest from its source.
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${CASSIVO_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

    # nlohmann/json, utfcpp and CLI11 are header-only: a build-local include folder that holds
    # only their headers, under the names of their packages' targets.
    set(CASSIVO_DEPS_INCLUDE ${CMAKE_BINARY_DIR}/deps-include)
    file(COPY ${CASSIVO_JSON_HEADERS}/nlohmann DESTINATION ${CASSIVO_DEPS_INCLUDE})
    file(COPY ${CASSIVO_UTF8CPP_HEADERS}/utf8.h ${CASSIVO_UTF8CPP_HEADERS}/utf8
        DESTINATION ${CASSIVO_DEPS_INCLUDE})
    file(COPY ${CASSIVO_CLI11_HEADERS}/CLI DESTINATION ${CASSIVO_DEPS_INCLUDE})
    add_library(cassivo_header_libraries INTERFACE)
    target_include_directories(cassivo_header_libraries SYSTEM INTERFACE ${CASSIVO_DEPS_INCLUDE})
    add_library(nlohmann_json::nlohmann_json ALIAS cassivo_header_libraries)
    add_library(utf8cpp ALIAS cassivo_header_libraries)
    add_library(CLI11::CLI11 ALIAS cassivo_header_libraries)

    # pugixml from its upstream source, unpacked by scripts/install-deps.
    if(NOT EXISTS ${CASSIVO_PUGIXML_SOURCE}/pugixml.cpp)
        message(FATAL_ERROR "pugixml source missing in ${CASSIVO_PUGIXML_SOURCE}: run scripts/install-deps")
    endif()
    add_library(pugixml STATIC ${CASSIVO_PUGIXML_SOURCE}/pugixml.cpp)
    target_include_directories(pugixml SYSTEM PUBLIC ${CASSIVO_PUGIXML_SOURCE})
    target_compile_options(pugixml PRIVATE -w)
    add_library(pugixml::pugixml ALIAS pugixml)
else()
    find_package(GTest REQUIRED)
    find_package(nlohmann_json REQUIRED)
    find_package(pugixml REQUIRED)
    find_package(utf8cpp REQUIRED)
    find_package(CLI11 REQUIRED)
    find_package(OpenSSL REQUIRED)
    find_package(Threads REQUIRED)
endif()

# Under Wine every test runs in a Wine prefix of its own, CASSIVO_WINE_PREFIXES/<test>, so that the
# tests run side by side without sharing a registry, a Documents folder, COM ports or a wineserver:
# each is a copy of CASSIVO_WINE_PREFIXES/template, which wineboot makes once (prepare_wine_prefix
# in scripts/lib/wine.sh). Without a DISPLAY each test starts a display of its own.
set(CASSIVO_WINE_PREFIXES ${CMAKE_BINARY_DIR}/wineprefixes)
function(cassivo_wine_test name)
    if(WIN32)
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
            WINEPREFIX=${CASSIVO_WINE_PREFIXES}/${name} CASSIVO_WINE_TEMPLATE=${CASSIVO_WINE_PREFIXES}/template)
    endif()
endfunction()

# One test executable is one ctest entry (under Wine each entry is one process start).
function(cassivo_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
    cassivo_wine_test(${name})
endfunction()
