# Version information: sample modules carrying a version table, read back from their files.
add_executable(version_note_sample ${CMAKE_CURRENT_LIST_DIR}/VersionSampleProgram.c)
lumiveil_add_version_info(version_note_sample INTERNAL_NAME "VTRSampleApp.exe"
    DESCRIPTION "Sample \"program\"; odd text $<x> \\ ?? done")
add_library(version_note_module MODULE ${CMAKE_CURRENT_LIST_DIR}/VersionSampleModule.c)
lumiveil_add_version_info(version_note_module INTERNAL_NAME "VersionSampleModule" DESCRIPTION "Sample module, édition spéciale"
    ORIGINAL_FILENAME "VersionSample.dll")

lumiveil_add_test(NAME test_common_version
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ElfTestImage.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ElfNoteTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/VersionInfoTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FileVersionTest.cpp
    LIBS lumiveil_common ${CMAKE_DL_LIBS})
lumiveil_add_version_info(test_common_version INTERNAL_NAME "test_common_version"
    DESCRIPTION "Version information tests")
add_dependencies(test_common_version version_note_sample version_note_module)
# The expected values come from the same place the notes do.
target_compile_definitions(test_common_version PRIVATE
    "LUMIVEIL_EXPECTED_VERSION=\"${CMAKE_PROJECT_VERSION}\""
    "LUMIVEIL_SAMPLE_PROGRAM=\"$<TARGET_FILE_NAME:version_note_sample>\""
    "LUMIVEIL_SAMPLE_MODULE=\"$<TARGET_FILE_NAME:version_note_module>\"")

# Brand placeholders and help links.
lumiveil_add_test(NAME test_common_branding
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/BrandingTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HelpLinksTest.cpp
    LIBS lumiveil_common)
