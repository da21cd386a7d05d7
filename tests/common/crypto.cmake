# Encrypted and protected registry values, their keys, the account record and the
# administrator profile.
lumiveil_add_test(NAME test_common_crypto
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/CryptKeyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EncryptedValueTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EncryptedRegKeyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ProtectedRegKeyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/UserRecordTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/AdminProfileTest.cpp
    LIBS lumiveil_common)
