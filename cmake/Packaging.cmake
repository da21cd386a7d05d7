# The Debian package (cpack -G DEB from a release build): the programs and the agent library in
# /usr/lib/lumiveil, lumiveilctl on the path, the desktop entries (the program, its removal, the
# session's autostart), the icon, the service's systemd unit, the man page, and the maintainer
# scripts that register the components on installation and run the removal on removal.

include(GNUInstallDirs)
# Installing (and cpack) takes the programs as they are built: the package script builds just
# them, and a test packs the build it runs in, without building everything else first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(LUMIVEIL_PROGRAM_DIR "lib/lumiveil")
set(LUMIVEIL_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(LUMIVEIL_PACKAGING_OUT "${PROJECT_BINARY_DIR}/packaging")
set(LUMIVEIL_VERSION "${PROJECT_VERSION}")

set(lumiveil_installed_programs)
foreach(program Lumiveil VTRSocialPrivacy LumiveilQuery LumiveilBrowserKeeper LumiveilService LumiveilSetup lumiveilctl
                lumiveil-reg)
    if(TARGET ${program})
        list(APPEND lumiveil_installed_programs ${program})
    endif()
endforeach()
install(TARGETS ${lumiveil_installed_programs}
    RUNTIME DESTINATION ${LUMIVEIL_PROGRAM_DIR}
    LIBRARY DESTINATION ${LUMIVEIL_PROGRAM_DIR})

file(MAKE_DIRECTORY "${LUMIVEIL_PACKAGING_OUT}/bin")
file(CREATE_LINK "../lib/lumiveil/lumiveilctl" "${LUMIVEIL_PACKAGING_OUT}/bin/lumiveilctl" SYMBOLIC)
install(FILES "${LUMIVEIL_PACKAGING_OUT}/bin/lumiveilctl" DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES "${LUMIVEIL_PACKAGING_DIR}/lumiveil.desktop" "${LUMIVEIL_PACKAGING_DIR}/lumiveil-setup.desktop"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${LUMIVEIL_PACKAGING_DIR}/lumiveil-autostart.desktop" DESTINATION /etc/xdg/autostart
    RENAME lumiveil.desktop)
install(FILES "${LUMIVEIL_PACKAGING_DIR}/lumiveil.service" DESTINATION /lib/systemd/system)
install(FILES "${PROJECT_SOURCE_DIR}/agent/resources/artwork/product.svg"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME lumiveil.svg)

# Man page and changelog compressed as Debian wants them: gzip -9n (no name, no time stamp).
configure_file("${LUMIVEIL_PACKAGING_DIR}/lumiveilctl.1" "${LUMIVEIL_PACKAGING_OUT}/lumiveilctl.1" @ONLY)
configure_file("${LUMIVEIL_PACKAGING_DIR}/changelog" "${LUMIVEIL_PACKAGING_OUT}/changelog" @ONLY)
foreach(name lumiveilctl.1 changelog)
    add_custom_command(OUTPUT "${LUMIVEIL_PACKAGING_OUT}/${name}.gz"
        COMMAND gzip -9nf -k "${LUMIVEIL_PACKAGING_OUT}/${name}"
        DEPENDS "${LUMIVEIL_PACKAGING_OUT}/${name}"
        VERBATIM)
endforeach()
add_custom_target(lumiveil_packaging_docs ALL
    DEPENDS "${LUMIVEIL_PACKAGING_OUT}/lumiveilctl.1.gz" "${LUMIVEIL_PACKAGING_OUT}/changelog.gz")
install(FILES "${LUMIVEIL_PACKAGING_OUT}/lumiveilctl.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${LUMIVEIL_PACKAGING_OUT}/changelog.gz" "${LUMIVEIL_PACKAGING_DIR}/copyright"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumiveil)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "lumiveil")
set(CPACK_PACKAGE_VENDOR "Vantorel")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Vantorel <support@vantorel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "privacy manager for social-network accounts")
set(CPACK_PACKAGE_DESCRIPTION
    "Lumiveil keeps a policy for the privacy settings of Facebook, Google+,\nLinkedIn and Twitter accounts, reads the settings on the sites in a browser\nthat runs out of sight, and reports or corrects where a site differs from\nthe policy, on demand and on a weekly schedule.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "chromium")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${LUMIVEIL_PACKAGING_DIR}/postinst;${LUMIVEIL_PACKAGING_DIR}/prerm;${LUMIVEIL_PACKAGING_DIR}/postrm;${LUMIVEIL_PACKAGING_DIR}/conffiles")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
