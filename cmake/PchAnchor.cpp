// The one source of the target that owns the precompiled header (see PrecompiledHeaders.cmake):
// a target needs a source of the language whose header it compiles.
