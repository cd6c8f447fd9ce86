# Run by CTest before it runs anything (a test include file of each test program): registers the
# program's cases as batches, each batch one process. A batch is one test suite, or a part of
# at most KEZ_BATCH_SIZE of its cases when it has more, so a program's start-up is paid once per
# batch and not once per case. Reads:
#   KEZ_BATCH_EXE      the test program
#   KEZ_BATCH_DIR      the folder it runs in
#   KEZ_BATCH_LIST     where its list of cases is kept between runs (made again when it is older
#                      than the program)
#   KEZ_BATCH_SIZE     the most cases of a batch
#   KEZ_BATCH_TIMEOUT  the seconds one case may take
# and the variants, each a call of kez_batch_variant(<prefix> <property> <value> ...) in
# KEZ_BATCH_VARIANTS: every batch is registered once per variant, named
# <prefix><program>/<suite>, or <prefix><program>/<suite>.part<k> for a part (a suite's name may
# recur in another program).

if(NOT EXISTS "${KEZ_BATCH_LIST}" OR "${KEZ_BATCH_EXE}" IS_NEWER_THAN "${KEZ_BATCH_LIST}")
    if(NOT EXISTS "${KEZ_BATCH_EXE}")
        add_test("${KEZ_BATCH_NAME}_NOT_BUILT" "${KEZ_BATCH_NAME}_NOT_BUILT")
        return()
    endif()
    execute_process(COMMAND "${KEZ_BATCH_EXE}" --gtest_list_tests
                    WORKING_DIRECTORY "${KEZ_BATCH_DIR}"
                    OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "Listing the cases of ${KEZ_BATCH_EXE} failed (${status}):\n${listed}\n${errors}")
    endif()
    file(WRITE "${KEZ_BATCH_LIST}" "${listed}")
endif()

# The suites in order, each with its cases: "Suite." lines, then "  Case" lines; a "  # ..."
# after a name is a parameter's description.
file(STRINGS "${KEZ_BATCH_LIST}" lines)
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE " +#.*$" "" line "${line}")
    if(line MATCHES "^  (.+)$")
        set(case "${CMAKE_MATCH_1}")
        if(suite AND NOT case MATCHES "^DISABLED_")
            list(APPEND cases_${suite_id} "${case}")
        endif()
    elseif(line MATCHES "^([^ ].*)\\.$")
        set(suite "${CMAKE_MATCH_1}")
        if(suite MATCHES "(^|/)DISABLED_")
            set(suite "")
        else()
            list(LENGTH suites suite_id)
            list(APPEND suites "${suite}")
            set(cases_${suite_id} "")
        endif()
    endif()
endforeach()

# The batches: a name, a filter and a number of cases each.
set(batch_names "")
set(batch_count 0)
list(LENGTH suites suite_count)
if(suite_count GREATER 0)
    math(EXPR last "${suite_count} - 1")
    foreach(id RANGE ${last})
        list(GET suites ${id} suite)
        list(LENGTH cases_${id} count)
        if(count EQUAL 0)
            continue()
        endif()
        if(count LESS_EQUAL KEZ_BATCH_SIZE)
            list(APPEND batch_names "${suite}")
            set(batch_filter_${batch_count} "${suite}.*")
            set(batch_cases_${batch_count} ${count})
            math(EXPR batch_count "${batch_count} + 1")
            continue()
        endif()
        # Parts of near equal size, the last one possibly smaller.
        math(EXPR parts "(${count} + ${KEZ_BATCH_SIZE} - 1) / ${KEZ_BATCH_SIZE}")
        math(EXPR per_part "(${count} + ${parts} - 1) / ${parts}")
        math(EXPR last_case "${count} - 1")
        set(part 1)
        foreach(first RANGE 0 ${last_case} ${per_part})
            list(SUBLIST cases_${id} ${first} ${per_part} chosen)
            list(TRANSFORM chosen PREPEND "${suite}.")
            list(LENGTH chosen in_part)
            list(APPEND batch_names "${suite}.part${part}")
            string(REPLACE ";" ":" batch_filter_${batch_count} "${chosen}")
            set(batch_cases_${batch_count} ${in_part})
            math(EXPR batch_count "${batch_count} + 1")
            math(EXPR part "${part} + 1")
        endforeach()
    endforeach()
endif()

# kez_batch_variant(<prefix> <property> <value> ...): every batch as a test of its own, with the
# properties given and a time-out of KEZ_BATCH_TIMEOUT for each of its cases (at most 30 minutes,
# never less than one case's).
function(kez_batch_variant prefix)
    if(batch_count EQUAL 0)
        return()
    endif()
    math(EXPR last "${batch_count} - 1")
    foreach(id RANGE ${last})
        list(GET batch_names ${id} name)
        math(EXPR timeout "${KEZ_BATCH_TIMEOUT} * ${batch_cases_${id}}")
        if(timeout GREATER 1800)
            set(timeout 1800)
        endif()
        if(timeout LESS KEZ_BATCH_TIMEOUT)
            set(timeout ${KEZ_BATCH_TIMEOUT})
        endif()
        set(name "${KEZ_BATCH_NAME}/${name}")
        add_test("${prefix}${name}" "${KEZ_BATCH_EXE}" "--gtest_filter=${batch_filter_${id}}")
        set_tests_properties("${prefix}${name}" PROPERTIES WORKING_DIRECTORY "${KEZ_BATCH_DIR}" TIMEOUT ${timeout})
        # Property by property: a value may be a list (labels).
        set(index 1)
        while(index LESS ARGC)
            math(EXPR next "${index} + 1")
            set_tests_properties("${prefix}${name}" PROPERTIES "${ARGV${index}}" "${ARGV${next}}")
            math(EXPR index "${index} + 2")
        endwhile()
    endforeach()
endfunction()

cmake_language(EVAL CODE "${KEZ_BATCH_VARIANTS}")
