# CThread: the worker thread with its message queue, started handshake and stop requests.
lumiveil_add_test(NAME test_common_thread
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ThreadTest.cpp
    LIBS lumiveil_common platform_messages Qt6::Core)
