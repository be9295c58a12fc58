# Compiler set-up shared by every target of the project.

if(VORLA_USE_CCACHE)
    find_program(VORLA_CCACHE ccache)
    if(VORLA_CCACHE)
        set(CMAKE_C_COMPILER_LAUNCHER "${VORLA_CCACHE}")
        set(CMAKE_CXX_COMPILER_LAUNCHER "${VORLA_CCACHE}")
    endif()
endif()

# GCC's link-time optimisation, when it finds make's jobserver, spent 40 s a program in the
# kernel on 2 cores (against 3 s without it, the same link otherwise); its links take their own
# thread count instead (-flto=auto, set where the bundles are linked).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_GENERATOR MATCHES "Makefiles" AND NOT CMAKE_CXX_LINKER_LAUNCHER)
    set(CMAKE_CXX_LINKER_LAUNCHER env -u MAKEFLAGS -u MFLAGS)
endif()

# Each multiply and add rounds on its own, as the filters and glides are written: the same samples
# on every processor. GCC would fuse them wherever the processor can (arm64's baseline can).
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-ffp-contract=off)
endif()

if(VORLA_SANITIZE AND VORLA_TSAN)
    message(FATAL_ERROR "VORLA_SANITIZE and VORLA_TSAN cannot be combined")
endif()

if(VORLA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VORLA_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    if(VORLA_SANITIZE OR VORLA_TSAN)
        message(FATAL_ERROR "VORLA_FUZZ brings its own sanitizers")
    endif()
    # Everything is instrumented for coverage; only the fuzz targets link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(VORLA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(VORLA_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# Replaces the compile definition of `target` that starts with `prefix` by `replacement`, both in
# the definitions the target uses and in those it passes on.
function(vorla_replace_definition target prefix replacement)
    foreach(property COMPILE_DEFINITIONS INTERFACE_COMPILE_DEFINITIONS)
        get_target_property(definitions ${target} ${property})
        if(NOT definitions)
            continue()
        endif()
        set(updated)
        set(found FALSE)
        foreach(definition IN LISTS definitions)
            string(FIND "${definition}" "${prefix}" position)
            if(position EQUAL 0)
                list(APPEND updated "${replacement}")
                set(found TRUE)
            else()
                list(APPEND updated "${definition}")
            endif()
        endforeach()
        if(found)
            set_target_properties(${target} PROPERTIES ${property} "${updated}")
        endif()
    endforeach()
endfunction()

# JUCE modules are linked privately into one static library so that their sources are compiled
# once; this passes their include paths and definitions on to whatever links that library. The
# plug-in's format switches stay its own: a format wrapper that saw them all would compile and
# export every other format's wrapper too (the LV2 module a VST3 factory, the VST3 module an LV2
# descriptor), as JUCE's own wrappers do not.
function(vorla_export_juce_usage target)
    target_include_directories(${target} INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} INTERFACE
        "$<FILTER:$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>,EXCLUDE,^(JucePlugin_Build_|JUCE_SHARED_CODE)>")
endfunction()

# In the sanitizer trees JUCE's own modules compile at -O1 with line tables only: still fully
# instrumented, in about half the time (under AddressSanitizer and UBSan the largest module took
# over four minutes at -O2 -g). GCC's address checks are calls there rather than inline code.
# The targets named (those that exist) stand for the directories whose targets compile them.
function(vorla_lighten_juce_in_sanitizer_trees)
    if(NOT (VORLA_SANITIZE OR VORLA_TSAN OR VORLA_FUZZ))
        return()
    endif()
    set(options -O1 -g1)
    if(VORLA_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        list(APPEND options --param=asan-instrumentation-with-call-threshold=0)
    endif()
    set(targets)
    foreach(target IN LISTS ARGN)
        if(TARGET ${target})
            list(APPEND targets ${target})
        endif()
    endforeach()
    file(GLOB sources "${JUCE_MODULES_DIR}/*/*.cpp" "${CMAKE_BINARY_DIR}/juce-patched*/*/*.cpp")
    set_property(SOURCE ${sources} TARGET_DIRECTORY ${targets} APPEND PROPERTY COMPILE_OPTIONS ${options})

    # juce_gui_basics is the largest unit of all: over two minutes of processor time under GCC's
    # sanitizers at -O1 (127 s), 75 s at -O0, still instrumented. The tests drive its widgets;
    # none times them.
    # The tools' plug-in hosting module is the next (79 s at -O1, 43 s at -O0): it wraps each call
    # a test makes into the plug-in, which runs at -O1.
    if(VORLA_SANITIZE)
        set_property(SOURCE "${JUCE_MODULES_DIR}/juce_gui_basics/juce_gui_basics.cpp" TARGET_DIRECTORY ${targets}
                     APPEND PROPERTY COMPILE_OPTIONS -O0)
        set_property(SOURCE "${CMAKE_BINARY_DIR}/juce-patched-juce_audio_processors/juce_audio_processors/juce_audio_processors.cpp"
                     TARGET_DIRECTORY ${targets} APPEND PROPERTY COMPILE_OPTIONS -O0)
    endif()

    # The fuzz targets draw nothing and open no device: of these modules they run a text field's
    # editing at most, so there they compile unoptimised, still instrumented (juce_gui_basics:
    # 150 s of processor time at -O1 under clang's sanitizers and coverage, 50 s at -O0).
    if(VORLA_FUZZ)
        file(GLOB unoptimised
             "${JUCE_MODULES_DIR}/juce_gui_*/*.cpp" "${JUCE_MODULES_DIR}/juce_graphics/*.cpp"
             "${JUCE_MODULES_DIR}/juce_audio_utils/*.cpp" "${JUCE_MODULES_DIR}/juce_audio_devices/*.cpp")
        set_property(SOURCE ${unoptimised} TARGET_DIRECTORY ${targets} APPEND PROPERTY COMPILE_OPTIONS -O0)
    endif()
endfunction()
