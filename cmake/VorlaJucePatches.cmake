# Mends faults in Debian's JUCE without touching it: the plug-in client module is copied into
# the build tree, each patch below is applied to the copy, and the plug-in's VST3 and LV2
# wrappers are compiled from the copy. A patch that no longer applies stops the configure.
#
# Each patch says at its top what it mends and why, and which JUCE it was made for.

set(VORLA_JUCE_PATCHES
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce-vst3-wrapper-bounded-state.patch"
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce-lv2-wrapper-control-ports.patch")

function(vorla_patch_juce_plugin_client)
    find_program(VORLA_PATCH_TOOL patch REQUIRED)

    get_target_property(module_root juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(original "${module_root}/juce_audio_plugin_client")
    set(copy_root "${CMAKE_BINARY_DIR}/juce-patched")
    set(copy "${copy_root}/juce_audio_plugin_client")

    # Redo the copy only when the module or a patch changed, so a reconfigure rebuilds nothing.
    set(fingerprint "${original}")
    foreach(patch_file IN LISTS VORLA_JUCE_PATCHES)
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

        foreach(patch_file IN LISTS VORLA_JUCE_PATCHES)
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
