lumiveil_add_test(NAME common_oledate_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/OleDateTest.cpp
    LIBS lumiveil_common)
