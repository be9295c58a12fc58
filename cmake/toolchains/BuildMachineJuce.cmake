# For the cross toolchains: Debian's JUCE belongs to the build machine (its juceaide runs here);
# its modules are sources.
if(NOT JUCE_DIR)
    execute_process(COMMAND gcc -print-multiarch OUTPUT_VARIABLE vorla_build_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(GLOB vorla_juce_configs "/usr/lib/${vorla_build_multiarch}/cmake/JUCE-*/JUCEConfig.cmake")

    if(vorla_juce_configs)
        list(GET vorla_juce_configs 0 vorla_juce_config)
        get_filename_component(vorla_juce_dir "${vorla_juce_config}" DIRECTORY)
        set(JUCE_DIR "${vorla_juce_dir}" CACHE PATH "Debian's JUCE CMake package, for the build machine")
    endif()
endif()
