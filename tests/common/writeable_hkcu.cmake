# The writable current-user root. Built from its own source so that it does not wait for the
# rest of the shared code.
lumiveil_add_test(NAME test_common_writeable_hkcu
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/WriteableHKCUTest.cpp
        ${PROJECT_SOURCE_DIR}/common/WriteableHKCU.cpp
    LIBS platform_registry)
