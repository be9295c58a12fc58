# Install rules and the Debian package. Hosts scan PREFIX/lib/vst3 and PREFIX/lib/lv2 (never the
# multiarch library folder), so the bundles go there; the tools go to PREFIX/bin.
#
#   sudo cmake --install build --prefix /usr/local --strip     # a system install
#   cmake -B build -DVORLA_INSTALL_VST3_DIR=$HOME/.vst3 -DVORLA_INSTALL_LV2_DIR=$HOME/.lv2 \
#         -DVORLA_INSTALL_VST3_PRESETS_DIR=$HOME/.vst3/presets/drex/Vorla
#   cmake --install build --prefix ~/.local --strip            # a user install
#   bash scripts/package.sh                                    # vorla_VERSION_ARCH.deb

set(VORLA_INSTALL_VST3_DIR lib/vst3 CACHE STRING "Where Vorla.vst3 is installed (relative: under the prefix)")
set(VORLA_INSTALL_LV2_DIR lib/lv2 CACHE STRING "Where Vorla.lv2 is installed (relative: under the prefix)")
set(VORLA_INSTALL_VST3_PRESETS_DIR share/vst3/presets/drex/Vorla
    CACHE STRING "Where the factory .vstpreset files are installed (relative: under the prefix)")

set(VORLA_PACKAGE_MAINTAINER "drex <vorla@drex.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Vorla_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION "${VORLA_INSTALL_VST3_DIR}" USE_SOURCE_PERMISSIONS COMPONENT plugins)
install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Vorla_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION "${VORLA_INSTALL_LV2_DIR}" USE_SOURCE_PERMISSIONS COMPONENT plugins)
install(TARGETS vorla-render vorla-hostinfo RUNTIME DESTINATION bin COMPONENT plugins)
# The VST3 presets' shared location: PREFIX/share/vst3/presets/COMPANY/PLUGIN.
install(DIRECTORY "${VORLA_VST3_PRESETS_DIR}/" DESTINATION "${VORLA_INSTALL_VST3_PRESETS_DIR}" COMPONENT plugins
        FILES_MATCHING PATTERN "*.vstpreset")

# `cmake --install --strip` and the package strip the tools; the bundles' modules are files of a
# folder to CMake, so they are stripped here (symbol tables only: hosts need the exported entry
# points, which stay).
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
        set(vst3 \"${VORLA_INSTALL_VST3_DIR}/Vorla.vst3\")
        set(lv2 \"${VORLA_INSTALL_LV2_DIR}/Vorla.lv2\")
        foreach(bundle vst3 lv2)
            if(NOT IS_ABSOLUTE \"\${\${bundle}}\")
                set(\${bundle} \"\${prefix}/\${\${bundle}}\")
            endif()
        endforeach()
        file(GLOB_RECURSE modules \"\${vst3}/*.so\" \"\${lv2}/*.so\")
        foreach(module IN LISTS modules)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${module}\" RESULT_VARIABLE result)
            if(NOT result EQUAL 0)
                message(FATAL_ERROR \"could not strip \${module}\")
            endif()
        endforeach()
    endif()" COMPONENT plugins)

# Manual pages, written by help2man from the tools' own --help and --version.
find_program(VORLA_HELP2MAN help2man)
if(VORLA_HELP2MAN)
    set(vorla_man_pages)
    foreach(tool_and_name IN ITEMS "vorla-render|run the Vorla equaliser on audio files"
                                   "vorla-hostinfo|show what a host sees of the Vorla plug-in")
        string(REPLACE "|" ";" tool_and_name "${tool_and_name}")
        list(GET tool_and_name 0 tool)
        list(GET tool_and_name 1 name)
        set(page "${CMAKE_BINARY_DIR}/man/${tool}.1")
        set(program $<TARGET_FILE:${tool}>)
        # help2man runs the program itself; a cross-built one runs through the emulator.
        if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
            set(program "${CMAKE_BINARY_DIR}/emulated/${tool}")
            list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
            file(GENERATE OUTPUT "${program}" CONTENT "#!/bin/sh\nexec ${emulator} \"$<TARGET_FILE:${tool}>\" \"$@\"\n"
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        endif()
        add_custom_command(OUTPUT "${page}.gz"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/man"
            COMMAND "${VORLA_HELP2MAN}" --no-info --no-discard-stderr "--name=${name}" --output=${page} "${program}"
            COMMAND gzip -9nf "${page}"
            DEPENDS ${tool}
            VERBATIM)
        list(APPEND vorla_man_pages "${page}.gz")
    endforeach()
    add_custom_target(vorla-man-pages ALL DEPENDS ${vorla_man_pages})
    install(FILES ${vorla_man_pages} DESTINATION share/man/man1 COMPONENT plugins)
else()
    message(STATUS "help2man not found: the tools are installed without manual pages")
endif()

# Debian keeps a package's licence and history in /usr/share/doc/PACKAGE.
set(vorla_doc_dir share/doc/vorla)
configure_file("${CMAKE_CURRENT_LIST_DIR}/packaging/changelog.in" "${CMAKE_BINARY_DIR}/packaging/changelog" @ONLY)
execute_process(COMMAND gzip -9nf "${CMAKE_BINARY_DIR}/packaging/changelog" RESULT_VARIABLE gzip_result)
if(NOT gzip_result EQUAL 0)
    message(FATAL_ERROR "gzip could not compress the package's changelog")
endif()
install(FILES "${CMAKE_CURRENT_LIST_DIR}/packaging/copyright" "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
        DESTINATION ${vorla_doc_dir} COMPONENT plugins)

set(CPACK_GENERATOR DEB)
# A package holds only folders under its prefix; a user install's ~/.vst3 cannot go in one.
set(CPACK_ERROR_ON_ABSOLUTE_INSTALL_DESTINATION ON)
set(CPACK_PACKAGE_NAME vorla)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR drex)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# CPack names the build machine's architecture; a cross build's package is for the target's.
if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE)
    execute_process(COMMAND dpkg-architecture -t "${CMAKE_LIBRARY_ARCHITECTURE}" -q DEB_HOST_ARCH
                    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # dpkg-shlibdeps then reads the target's libraries and their packages' symbols.
    set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/packaging/cross.cmake")
    file(WRITE "${CPACK_PROJECT_CONFIG_FILE}" "set(ENV{DEB_HOST_ARCH} \"${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}\")\n")
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VORLA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compact parametric equaliser plug-in (VST3 and LV2)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vorla is a parametric equaliser for digital audio workstations: a high-pass
and a low-pass Butterworth filter (6 to 48 dB/oct) followed by four bands,
the outer two switchable between shelf and bell, with a response display
whose handles move the bands.

The package holds the VST3 plug-in (for Ardour, Reaper, Bitwig Studio,
Carla and others) and the LV2 plug-in urn:drex:vorla (for Ardour, Carla,
Zrythm, Qtractor and Reaper), and two command-line tools: vorla-render runs
Vorla on audio files and vorla-hostinfo shows what a host sees of it.")

# Dependencies come from the binaries (dpkg-shlibdeps), plus the X libraries, which JUCE opens
# at run time where no tool can see them; their packages are looked up on this machine.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(vorla_runtime_libraries libX11.so.6 libXext.so.6 libXrandr.so.2 libXinerama.so.1 libXcursor.so.1 libXrender.so.1)
set(vorla_runtime_packages)
foreach(library IN LISTS vorla_runtime_libraries)
    execute_process(COMMAND dpkg-query -S "*/${library}"
                    OUTPUT_VARIABLE owner RESULT_VARIABLE owner_result ERROR_QUIET)
    if(NOT owner_result EQUAL 0)
        message(WARNING "No installed package holds ${library}; the .deb will not depend on it")
        continue()
    endif()
    string(REGEX MATCH "^[^:,]+" owner "${owner}")
    list(APPEND vorla_runtime_packages "${owner}")
endforeach()
list(REMOVE_DUPLICATES vorla_runtime_packages)
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${vorla_runtime_packages}")
# The display's scale and the typed labels need a sans and a monospaced font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-dejavu-core)

include(CPack)
