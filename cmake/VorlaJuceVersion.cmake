# The JUCE the patches in cmake/patches were made for (each patch's Applies-To names it too).
# Another JUCE stops the configure here: its wrappers may have moved, mended or broken what the
# patches mend, so each patch must be checked against it first.
set(VORLA_JUCE_VERSION 7.0.5)

if(NOT JUCE_VERSION VERSION_EQUAL VORLA_JUCE_VERSION)
    message(FATAL_ERROR
        "This is JUCE ${JUCE_VERSION}, but the patches in cmake/patches were made for JUCE ${VORLA_JUCE_VERSION}. "
        "Check each patch against this JUCE (its header says what it mends and why), then update "
        "VORLA_JUCE_VERSION in cmake/VorlaJuceVersion.cmake and the patches' Applies-To lines.")
endif()

message(STATUS "JUCE ${JUCE_VERSION}, the version the patches in cmake/patches were made for")
