/* The C source of the precompiled headers' owner (see PrecompiledHeaders.cmake). */
