# cmake -DCHECKER=<CheckLayers.cmake> -DFIXTURE=<folder holding src/> -P CheckLayersTest.cmake
# Runs the layer check on a fixture tree and expects exactly its faults, no more and no fewer:
# the fixture also holds includes and links the check must accept (same-folder and relative
# includes, system and generated headers, angle includes, includes reached through public
# links, Qt headers above base/, commented-out lines, folders added inside if()). A library's
# private links reach no further: kez_app reaches kez_top's kez_mid, not its kez_core.

set(expected
    "src/base/core/Detail.cpp includes ../../top/Top.h of top, which is built after base/core"
    "src/base/core/Detail.h includes mid/Mid.h of mid, which is built after base/core"
    "src/mid/Mid.cpp includes stray/Stray.h, which no folder of src/CMakeLists.txt holds"
    "kez_mid includes headers of base/core but does not link kez_core"
    "kez_top links kez_core but includes no header of base/core"
    "kez_app includes headers of base/core but does not link kez_core"
    "src/base/core/Core.h includes <QWidget>, a Qt header below the window layer")

execute_process(COMMAND ${CMAKE_COMMAND} -DKEZ_SOURCE_DIR=${FIXTURE} -P ${CHECKER}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with faults:\n${out}${err}")
endif()

string(REPLACE "\n" ";" lines "${err}")
set(found "")
foreach(line IN LISTS lines)
    if(line MATCHES "^layer: (.*)$")
        list(APPEND found "${CMAKE_MATCH_1}")
    endif()
endforeach()

list(SORT expected)
list(SORT found)
if(NOT found STREQUAL expected)
    list(JOIN expected "\n  " e)
    list(JOIN found "\n  " f)
    message(FATAL_ERROR "expected the faults\n  ${e}\nbut the check reported\n  ${f}")
endif()
