# lumiveil_add_version_info(<target> INTERNAL_NAME <name> DESCRIPTION <text>
#                           [ORIGINAL_FILENAME <name>])
#
# Gives a program or shared library its version table: an ELF note (section
# ".note.lumiveil.version", owner "Lumiveil", type 1) that holds the fixed file and product
# versions and the string table a Windows version resource carries (CompanyName,
# FileDescription, FileVersion, InternalName, LegalCopyright, OriginalFilename, ProductName,
# ProductVersion). common/VersionInfo reads it back from any file.
#
# Static libraries are accepted and skipped: the table belongs to the program or shared
# library they end up in.
#
# Every number and name comes from here and from the project() version of the root
# CMakeLists.txt, so no program can disagree with another about what it is.
#
# Layout of the note's descriptor (little-endian, 4-byte aligned):
#   u32 signature 0xFEEF04BD, u32 layout version 0x00010000,
#   u32 file version MS (major << 16 | minor), u32 file version LS (build << 16 | revision),
#   u32 product version MS, u32 product version LS,
#   u32 translation (language << 16 | code page, 0x040904B0 = English (US), Unicode),
#   then "key\0value\0" pairs in UTF-8, ended by an empty key or by the end of the note.

set(LUMIVEIL_COMPANY_NAME "Vantorel Ltd.")
set(LUMIVEIL_PRODUCT_NAME "Lumiveil")
set(LUMIVEIL_LEGAL_COPYRIGHT "Copyright (C) Vantorel Ltd. All rights reserved.")
set(LUMIVEIL_VERSION_NOTE_TYPE 1)
set(LUMIVEIL_VERSION_TRANSLATION 0x040904B0)

# Turns text into the body of a C string literal (backslash, quote, control characters).
function(_lumiveil_c_escape text out)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    string(REPLACE "\r" "\\r" text "${text}")
    string(REPLACE "\t" "\\t" text "${text}")
    # A "?" pair could start a trigraph in older C modes.
    string(REPLACE "?" "\\?" text "${text}")
    # "$" as an octal escape (three digits at most, unlike \x) so that file(GENERATE) never
    # reads the text as a generator expression.
    string(REPLACE "$" "\\044" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The project version as four 16-bit parts; missing parts are 0.
function(_lumiveil_version_parts version out_ms out_ls)
    string(REPLACE "." ";" parts "${version}")
    list(LENGTH parts count)
    while(count LESS 4)
        list(APPEND parts 0)
        math(EXPR count "${count} + 1")
    endwhile()
    list(GET parts 0 major)
    list(GET parts 1 minor)
    list(GET parts 2 build)
    list(GET parts 3 revision)
    foreach(part IN ITEMS ${major} ${minor} ${build} ${revision})
        if(NOT part MATCHES "^[0-9]+$" OR part GREATER 65535)
            message(FATAL_ERROR "Version part '${part}' of '${version}' does not fit 16 bits")
        endif()
    endforeach()
    math(EXPR ms "(${major} << 16) | ${minor}" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR ls "(${build} << 16) | ${revision}" OUTPUT_FORMAT HEXADECIMAL)
    set(${out_ms} ${ms} PARENT_SCOPE)
    set(${out_ls} ${ls} PARENT_SCOPE)
endfunction()

function(lumiveil_add_version_info target)
    # PARSE_ARGV keeps a semicolon inside a description as text.
    cmake_parse_arguments(PARSE_ARGV 1 V "" "INTERNAL_NAME;DESCRIPTION;ORIGINAL_FILENAME" "")
    if(NOT TARGET ${target})
        message(FATAL_ERROR "lumiveil_add_version_info: no target '${target}'")
    endif()
    if(NOT V_INTERNAL_NAME)
        message(FATAL_ERROR "lumiveil_add_version_info(${target}): INTERNAL_NAME is required")
    endif()
    if(NOT DEFINED V_DESCRIPTION)
        message(FATAL_ERROR "lumiveil_add_version_info(${target}): DESCRIPTION is required")
    endif()
    get_target_property(kind ${target} TYPE)
    if(kind MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY)$")
        # Only the linked module carries a table: a static library's note would be copied into
        # every program that links it, and the program would then hold two tables.
        return()
    endif()
    if(NOT kind MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
        message(FATAL_ERROR "lumiveil_add_version_info(${target}): unsupported target type ${kind}")
    endif()

    # The root project's version is the product version; files share it.
    set(version "${CMAKE_PROJECT_VERSION}")
    _lumiveil_version_parts("${version}" version_ms version_ls)

    _lumiveil_c_escape("${V_INTERNAL_NAME}" internal_name)
    _lumiveil_c_escape("${V_DESCRIPTION}" description)
    _lumiveil_c_escape("${LUMIVEIL_COMPANY_NAME}" company)
    _lumiveil_c_escape("${LUMIVEIL_PRODUCT_NAME}" product)
    _lumiveil_c_escape("${LUMIVEIL_LEGAL_COPYRIGHT}" copyright)
    if(V_ORIGINAL_FILENAME)
        _lumiveil_c_escape("${V_ORIGINAL_FILENAME}" original_filename)
    else()
        # The file name the build gives the target, known only at generate time.
        set(original_filename "$<TARGET_FILE_NAME:${target}>")
    endif()

    # Adjacent literals keep "\0" from running into a following digit as an octal escape.
    string(CONCAT strings
        "\"CompanyName\" \"\\0\" \"${company}\" \"\\0\" \\\n"
        "    \"FileDescription\" \"\\0\" \"${description}\" \"\\0\" \\\n"
        "    \"FileVersion\" \"\\0\" \"${version}\" \"\\0\" \\\n"
        "    \"InternalName\" \"\\0\" \"${internal_name}\" \"\\0\" \\\n"
        "    \"LegalCopyright\" \"\\0\" \"${copyright}\" \"\\0\" \\\n"
        "    \"OriginalFilename\" \"\\0\" \"${original_filename}\" \"\\0\" \\\n"
        "    \"ProductName\" \"\\0\" \"${product}\" \"\\0\" \\\n"
        "    \"ProductVersion\" \"\\0\" \"${version}\" \"\\0\"")

    set(source "/* Generated by cmake/VersionNote.cmake for ${target}; do not edit. */
#include <stdint.h>

#define LUMIVEIL_VERSION_STRINGS ${strings}

struct lumiveil_version_desc {
    uint32_t signature;
    uint32_t layout;
    uint32_t file_ms;
    uint32_t file_ls;
    uint32_t product_ms;
    uint32_t product_ls;
    uint32_t translation;
    char strings[sizeof(LUMIVEIL_VERSION_STRINGS)];
};

struct lumiveil_version_note {
    uint32_t namesz;
    uint32_t descsz;
    uint32_t type;
    char name[12];
    struct lumiveil_version_desc desc;
};

/* An allocated note in its own section: the linker keeps it in a PT_NOTE segment, so the
   table can be read from the file (section or program headers) and from the loaded image.
   \"used\" keeps the compiler from dropping an object that nothing references. */
__attribute__((used, aligned(4), section(\".note.lumiveil.version\")))
static const struct lumiveil_version_note lumiveil_version_note = {
    sizeof(\"Lumiveil\"),
    sizeof(struct lumiveil_version_desc),
    ${LUMIVEIL_VERSION_NOTE_TYPE},
    \"Lumiveil\",
    {
        0xFEEF04BDu, 0x00010000u,
        ${version_ms}u, ${version_ls}u,
        ${version_ms}u, ${version_ls}u,
        ${LUMIVEIL_VERSION_TRANSLATION}u,
        LUMIVEIL_VERSION_STRINGS
    }
};
")
    set(output "${CMAKE_CURRENT_BINARY_DIR}/lumiveil_version/${target}_version_note.c")
    file(GENERATE OUTPUT "${output}" CONTENT "${source}" TARGET ${target})
    set_source_files_properties("${output}" PROPERTIES GENERATED TRUE SKIP_AUTOGEN TRUE)
    target_sources(${target} PRIVATE "${output}")
endfunction()
