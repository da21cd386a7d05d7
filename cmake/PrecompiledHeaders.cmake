# Precompiled headers.
#
# Most translation units of this tree spend more of their compile time parsing Qt Core, the
# standard library and (in the tests) GoogleTest than compiling their own code: in the
# sanitizer debug build a typical source parses 110 000 to 200 000 lines of headers for a few
# hundred of its own, and the parsing is about half of its compile time. So these headers are
# compiled once into a precompiled header that every Qt-using target reuses (REUSE_FROM): one
# for code, one for tests (which add GoogleTest).
#
# Only the headers common to nearly all sources are listed; a source still includes what it
# uses, so it builds the same with LUMIVEIL_PCH=OFF. GCC checks that a precompiled header fits
# the compile that loads it (and -Winvalid-pch says when it does not, the header then being
# read as text), so a target whose flags differ loses speed, never correctness.

option(LUMIVEIL_PCH "Precompile the common Qt, standard-library and GoogleTest headers" ON)
set(LUMIVEIL_PCH_ENABLED OFF)
if(LUMIVEIL_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(LUMIVEIL_PCH_ENABLED ON)
endif()

set(LUMIVEIL_PCH_HEADERS
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
    <QJsonArray> <QJsonDocument> <QJsonObject> <QMap> <QObject> <QString> <QStringList>
    <QTimer> <QVariant>
    <algorithm> <atomic> <chrono> <functional> <map> <memory> <mutex> <optional> <string>
    <vector>)
set(LUMIVEIL_PCH_TEST_HEADERS ${LUMIVEIL_PCH_HEADERS} <gtest/gtest.h> <QProcess> <QTemporaryDir>
    <thread>)

# lumiveil_pch_owner(<name> <headers> <libraries>...) makes the target that owns a header: an
# object library of two empty sources with the flags its users compile with. It has a C source
# too because a target that reuses a header needs one for each of its languages, and programs
# carry a C source (their version note).
function(lumiveil_pch_owner name headers)
    add_library(${name} OBJECT ${LUMIVEIL_PCH_DIR}/PchAnchor.cpp ${LUMIVEIL_PCH_DIR}/PchAnchor.c)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${name} PRIVATE ${ARGN})
    # Each C++ header in its own generator expression: the ">" of "<QString>" would end one
    # that held the whole list.
    set(entries "$<$<COMPILE_LANGUAGE:C>:<stddef.h$<ANGLE-R>>")
    foreach(header IN LISTS headers)
        string(REGEX REPLACE ">$" "$<ANGLE-R>" header "${header}")
        list(APPEND entries "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
    target_precompile_headers(${name} PRIVATE ${entries})
endfunction()
set(LUMIVEIL_PCH_DIR ${CMAKE_CURRENT_LIST_DIR})

# The header of the code (libraries and programs).
if(LUMIVEIL_PCH_ENABLED)
    lumiveil_pch_owner(lumiveil_pch "${LUMIVEIL_PCH_HEADERS}" Qt6::Core)
endif()

# True when <target> links Qt (directly or through the libraries it links): only then do the
# Qt include folders that the header needs reach its compile.
function(lumiveil_links_qt target out)
    set(seen)
    set(queue ${target})
    set(found FALSE)
    while(queue AND NOT found)
        list(POP_FRONT queue item)
        if(item IN_LIST seen OR NOT TARGET ${item})
            continue()
        endif()
        list(APPEND seen ${item})
        if(item MATCHES "^Qt6::")
            set(found TRUE)
            break()
        endif()
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
            list(APPEND queue ${aliased})
        endif()
        get_target_property(type ${item} TYPE)
        set(links)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${item} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(iface ${item} INTERFACE_LINK_LIBRARIES)
        if(iface)
            list(APPEND links ${iface})
        endif()
        foreach(link IN LISTS links)
            # Link items may carry a directory tag ("::@(...)") or a generator expression.
            string(REGEX REPLACE "::@.*$" "" link "${link}")
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            if(NOT link MATCHES "\\$<")
                list(APPEND queue ${link})
            endif()
        endforeach()
    endwhile()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Gives every Qt-using C++ target defined in <dir> (libraries, modules and programs) the code
# header. Test programs take the test header instead (lumiveil_add_test does that).
function(lumiveil_precompile_dir dir)
    if(NOT LUMIVEIL_PCH_ENABLED)
        return()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        get_target_property(reuses ${target} PRECOMPILE_HEADERS_REUSE_FROM)
        get_target_property(own ${target} PRECOMPILE_HEADERS)
        if(reuses OR own)
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
        if(NOT sources)
            continue()
        endif()
        lumiveil_links_qt(${target} qt)
        if(qt)
            target_precompile_headers(${target} REUSE_FROM lumiveil_pch)
        endif()
    endforeach()
endfunction()
