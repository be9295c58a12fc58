# Each instruction set's chain kernel is compiled with that set's flags. Its object may define no
# code but its own: the linker keeps one copy of a function that objects share, and a copy kept
# from the AVX-512 object would run AVX-512 instructions on a processor with only SSE2.
#
#   cmake -DNM=<nm> -DOBJECTS=<objects separated by |> -P KernelSymbols.cmake

string(REPLACE "|" ";" objects "${OBJECTS}")
set(checked 0)

foreach(object IN LISTS objects)
    get_filename_component(name "${object}" NAME)

    if(NOT name MATCHES "^ChainKernel(Sse2|Avx2|Avx512)[.]")
        continue()
    endif()

    set(arch_of_Sse2 sse2)
    set(arch_of_Avx2 avx2)
    set(arch_of_Avx512 avx512f)
    set(arch "${arch_of_${CMAKE_MATCH_1}}")

    execute_process(COMMAND "${NM}" --defined-only --extern-only -C "${object}"
                    OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)

    if(failed)
        message(FATAL_ERROR "${NM} could not read ${object}")
    endif()

    string(REPLACE "\n" ";" lines "${symbols}")

    foreach(line IN LISTS lines)
        if(line STREQUAL "" OR line MATCHES "DW[.]ref[.]__gxx_personality_v0")
            continue()
        endif()

        # Code for this set's own vectors is this object's alone.
        string(REGEX REPLACE "xsimd::(sse2|avx2|avx512f)>" "" others "${line}")
        string(REPLACE "xsimd::${arch}>" "" mine "${line}")

        if(mine STREQUAL line OR NOT others STREQUAL mine)
            message(SEND_ERROR "${name} defines code other objects may share:\n  ${line}")
        endif()
    endforeach()

    math(EXPR checked "${checked} + 1")
endforeach()

if(NOT checked EQUAL 3)
    message(FATAL_ERROR "expected the SSE2, AVX2 and AVX-512 kernel objects, found ${checked}")
endif()

message(STATUS "${checked} kernel objects define only their own instruction set's code")
