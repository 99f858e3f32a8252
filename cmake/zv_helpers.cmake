# zv_library(<folder> SOURCES ... LIBS ...): the library target zv_<folder>.
function(zv_library folder)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(zv_${folder} STATIC ${ARG_SOURCES})
    target_include_directories(zv_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(zv_${folder} PUBLIC ${ARG_LIBS})
endfunction()

# zv_test(<name> LABEL unit|integration|e2e SOURCES ... LIBS ...): a GoogleTest program run by CTest.
# Test programs live in build/tests so that build/bin stays a clean program directory.
function(zv_test name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    if(ZV_UNIT_TESTS_ONLY AND NOT ARG_LABEL STREQUAL "unit")
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        ZV_BIN_DIR="${ZV_BIN_DIR}" ZV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    gtest_discover_tests(${name} PROPERTIES LABELS ${ARG_LABEL} DISCOVERY_TIMEOUT 60)
endfunction()
