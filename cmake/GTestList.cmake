# Included by CTest before it runs: one CTest test per GoogleTest test of QS_TEST_EXECUTABLE that
# QS_TEST_FILTER selects, run in QS_TEST_WORKING_DIRECTORY. A test counts as skipped only when its output
# matches QS_TEST_SKIP_REGULAR_EXPRESSION. (CMake's own discovery adds GoogleTest's "[  SKIPPED ]" as a
# second pattern that cannot be removed, and a failing test that quotes a child's output matches it.)
if(NOT EXISTS "${QS_TEST_EXECUTABLE}")
    add_test(engine_tests_NOT_BUILT engine_tests_NOT_BUILT)
    return()
endif()

execute_process(
    COMMAND "${QS_TEST_EXECUTABLE}" --gtest_list_tests "--gtest_filter=${QS_TEST_FILTER}"
    WORKING_DIRECTORY "${QS_TEST_WORKING_DIRECTORY}"
    TIMEOUT 60
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${QS_TEST_EXECUTABLE} failed (${listed}):\n${listing}")
endif()

# Suite lines end in "." and test lines are indented; either may carry a "# TypeParam/GetParam" comment.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #]+)\\.( +#.*)?$")
        set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([^ #]+)( +#.*)?$" AND NOT suite STREQUAL "")
        set(name "${suite}.${CMAKE_MATCH_1}")
        add_test("${name}" "${QS_TEST_EXECUTABLE}" "--gtest_filter=${name}")
        set_tests_properties("${name}" PROPERTIES
            WORKING_DIRECTORY "${QS_TEST_WORKING_DIRECTORY}"
            TIMEOUT 600
            SKIP_REGULAR_EXPRESSION "${QS_TEST_SKIP_REGULAR_EXPRESSION}")
    endif()
endforeach()
