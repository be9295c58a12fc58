# Mends faults in Debian's JUCE without touching it: a module is copied into the build tree, each
# patch below is applied to the copy, and the targets that need the mend compile from the copy. A
# patch that no longer applies stops the configure.
#
# Each patch says at its top what it mends and why, what upstream still lacks, and which JUCE it
# was made for; that header is the one account of it.
include(VorlaJuceVersion)

# The plug-in's VST3 and LV2 wrappers.
set(VORLA_JUCE_PATCHES
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce-vst3-wrapper-bounded-state.patch"
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce-lv2-wrapper-control-ports.patch")

# The plug-in hosting that the tests and tools are built on (the plug-in has none of it).
set(VORLA_JUCE_HOST_PATCHES
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce-lv2-host-search-path.patch")

# The audio file readers of the tools and the test hosts.
set(VORLA_JUCE_FORMATS_PATCHES
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce-flac-reader-signed-shift.patch"
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce-aiff-reader-bounded-cate-tags.patch")

# Copies `module` from `original_root` to `copy_root` and applies `patches` to the copy; redone
# only when the module or a patch changed, so a reconfigure rebuilds nothing.
function(_vorla_patched_copy module original_root copy_root patches)
    find_program(VORLA_PATCH_TOOL patch REQUIRED)
    set(original "${original_root}/${module}")
    set(copy "${copy_root}/${module}")

    set(fingerprint "${original}")
    foreach(patch_file IN LISTS patches)
        file(SHA256 "${patch_file}" patch_hash)
        string(APPEND fingerprint ";${patch_hash}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}")
    endforeach()

    set(stamp "${copy_root}/applied.txt")
    set(previous "")
    if(EXISTS "${stamp}")
        file(READ "${stamp}" previous)
    endif()

    if(NOT previous STREQUAL fingerprint)
        file(REMOVE_RECURSE "${copy_root}")
        file(COPY "${original}" DESTINATION "${copy_root}")

        foreach(patch_file IN LISTS patches)
            execute_process(
                COMMAND "${VORLA_PATCH_TOOL}" -p1 --forward --batch --no-backup-if-mismatch -i "${patch_file}"
                WORKING_DIRECTORY "${copy}"
                RESULT_VARIABLE result
                OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
            if(NOT result EQUAL 0)
                message(FATAL_ERROR "${patch_file} does not apply to ${original}:\n${output}")
            endif()
        endforeach()

        file(WRITE "${stamp}" "${fingerprint}")
    endif()
endfunction()

function(vorla_patch_juce_plugin_client)
    get_target_property(module_root juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(original "${module_root}/juce_audio_plugin_client")
    set(copy_root "${CMAKE_BINARY_DIR}/juce-patched")
    set(copy "${copy_root}/juce_audio_plugin_client")
    _vorla_patched_copy(juce_audio_plugin_client "${module_root}" "${copy_root}" "${VORLA_JUCE_PATCHES}")

    foreach(format IN ITEMS VST3 LV2)
        get_target_property(sources juce_audio_plugin_client_${format} INTERFACE_SOURCES)
        set(patched_sources)
        set(redirected FALSE)
        foreach(source IN LISTS sources)
            string(FIND "${source}" "${original}/" position)
            if(position EQUAL 0)
                string(LENGTH "${original}" prefix_length)
                string(SUBSTRING "${source}" ${prefix_length} -1 rest)
                set(source "${copy}${rest}")
                set(redirected TRUE)
            endif()
            list(APPEND patched_sources "${source}")
        endforeach()

        if(NOT redirected)
            message(FATAL_ERROR "The ${format} wrapper target no longer compiles from ${original}; the patches would not be used")
        endif()

        set_target_properties(juce_audio_plugin_client_${format} PROPERTIES INTERFACE_SOURCES "${patched_sources}")
    endforeach()
    set(VORLA_JUCE_PATCHED_MODULES "${copy_root}" PARENT_SCOPE)
endfunction()

# The wrapper also reaches the module's headers by <juce_audio_plugin_client/...>; those must be
# the copy's too, or a compiler that tells files apart by path (clang) sees every header twice.
function(vorla_use_patched_juce_modules target)
    target_include_directories(${target} BEFORE PRIVATE "${VORLA_JUCE_PATCHED_MODULES}")
endfunction()

# `target` compiles JUCE's `module` from a copy with `patches` applied: it links a twin of the
# module target whose sources are the copy's, and finds the module's headers there.
function(_vorla_use_patched_module target module patches)
    get_target_property(module_root juce::${module} INTERFACE_JUCE_MODULE_PATH)
    set(copy_root "${CMAKE_BINARY_DIR}/juce-patched-${module}")
    set(twin vorla_${module}_patched)

    if(NOT TARGET ${twin})
        _vorla_patched_copy(${module} "${module_root}" "${copy_root}" "${patches}")

        get_target_property(sources juce::${module} INTERFACE_SOURCES)
        list(TRANSFORM sources REPLACE "^${module_root}/" "${copy_root}/")
        add_library(${twin} INTERFACE)
        foreach(property IN ITEMS INTERFACE_COMPILE_DEFINITIONS INTERFACE_LINK_LIBRARIES)
            get_target_property(value juce::${module} ${property})
            set_target_properties(${twin} PROPERTIES ${property} "${value}")
        endforeach()
        set_target_properties(${twin} PROPERTIES
            INTERFACE_SOURCES "${sources}"
            INTERFACE_INCLUDE_DIRECTORIES "${copy_root};${module_root}")
    endif()

    target_include_directories(${target} BEFORE PRIVATE "${copy_root}")
    target_link_libraries(${target} PRIVATE ${twin})
endfunction()

# `target` compiles JUCE's audio file readers from their patched copy.
function(vorla_use_patched_juce_formats target)
    _vorla_use_patched_module(${target} juce_audio_formats "${VORLA_JUCE_FORMATS_PATCHES}")
endfunction()

# `target` compiles JUCE's plug-in hosting and audio file readers from their patched copies.
function(vorla_use_patched_juce_host target)
    _vorla_use_patched_module(${target} juce_audio_processors "${VORLA_JUCE_HOST_PATCHES}")
    vorla_use_patched_juce_formats(${target})
endfunction()
