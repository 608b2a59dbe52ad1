# `cmake --install build --component tubolix` lays the program out where Linux looks for it: the
# Standalone and the renderer in bin/ with a desktop entry, an icon and a manual page, the plug-in
# bundles in the standard plug-in folders under lib/ (VST3 and LV2 hosts search <prefix>/lib/vst3
# and <prefix>/lib/lv2, never a multiarch folder), the licence and notices under share/doc/.
# Everything is in the component "tubolix": the JUCE tree's own install rules (its modules,
# CMake files and build tools, for developers) are in other components and stay out.
include(GNUInstallDirs)

set(TUBOLIX_INSTALL_COMPONENT tubolix)

install(TARGETS Tubolix_Standalone tubolix-render
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
    COMPONENT ${TUBOLIX_INSTALL_COMPONENT})

foreach(format VST3 LV2)
    string(TOLOWER "${format}" folder)
    install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Tubolix_${format},JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION "lib/${folder}"
        USE_SOURCE_PERMISSIONS
        COMPONENT ${TUBOLIX_INSTALL_COMPONENT})
endforeach()

install(FILES "${CMAKE_SOURCE_DIR}/packaging/linux/com.corvaneaudio.tubolix.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
    COMPONENT ${TUBOLIX_INSTALL_COMPONENT})
install(FILES "${CMAKE_SOURCE_DIR}/packaging/linux/com.corvaneaudio.tubolix.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
    COMPONENT ${TUBOLIX_INSTALL_COMPONENT})

# Debian keeps manual pages compressed, without a time stamp in the gzip header (reproducible).
set(tubolix_manual_page "${CMAKE_BINARY_DIR}/tools/render/tubolix-render.1")
add_custom_command(OUTPUT "${tubolix_manual_page}.gz"
    COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$1.gz\"" sh "${tubolix_manual_page}"
    DEPENDS "${tubolix_manual_page}"
    VERBATIM)
add_custom_target(tubolix-manual ALL DEPENDS "${tubolix_manual_page}.gz")
install(FILES "${tubolix_manual_page}.gz"
    DESTINATION "${CMAKE_INSTALL_MANDIR}/man1"
    COMPONENT ${TUBOLIX_INSTALL_COMPONENT})

# share/doc/tubolix/copyright (where Debian looks): the notices of everything the program contains or loads, then the
# licence's full text (Debian ships no copy of the AGPL among its common licences).
set(tubolix_copyright "${CMAKE_BINARY_DIR}/packaging/copyright")
add_custom_command(OUTPUT "${tubolix_copyright}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/packaging"
    COMMAND sh -c "cat \"$1\" \"$2\" > \"$3\"" sh
        "${CMAKE_SOURCE_DIR}/THIRD-PARTY-NOTICES" "${CMAKE_SOURCE_DIR}/LICENSE" "${tubolix_copyright}"
    DEPENDS "${CMAKE_SOURCE_DIR}/THIRD-PARTY-NOTICES" "${CMAKE_SOURCE_DIR}/LICENSE"
    VERBATIM)
add_custom_target(tubolix-copyright ALL DEPENDS "${tubolix_copyright}")
install(FILES "${tubolix_copyright}" "${CMAKE_SOURCE_DIR}/LICENSE" "${CMAKE_SOURCE_DIR}/THIRD-PARTY-NOTICES"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tubolix"
    COMPONENT ${TUBOLIX_INSTALL_COMPONENT})
