# Wiping secrets, and the programs that hold passwords protecting their memory (run for real).
lumiveil_add_test(NAME test_common_hardening
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SecureWipeTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ProgramHardeningTest.cpp
    LIBS lumiveil_common Qt6::Core)
foreach(program Lumiveil lumiveilctl LumiveilQuery LumiveilBrowserKeeper lumiveil-reg)
    if(TARGET ${program})
        add_dependencies(test_common_hardening ${program})
    endif()
endforeach()
