# lumiveil_add_version_info(<target> INTERNAL_NAME <name> DESCRIPTION <text>)
# Gives a program or library its version table (see common/VersionInfo).
function(lumiveil_add_version_info target)
endfunction()
