# `cmake --install` lays the program out where Linux looks for it: the Standalone in bin/ with a
# desktop entry and icon, the plug-in bundles in the standard plug-in folders under lib/ (the
# VST3 and LV2 hosts search <prefix>/lib/vst3 and <prefix>/lib/lv2, never a multiarch folder).
include(GNUInstallDirs)

install(TARGETS Tubolix_Standalone RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

foreach(format VST3 LV2)
    string(TOLOWER "${format}" folder)
    install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Tubolix_${format},JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION "lib/${folder}"
        USE_SOURCE_PERMISSIONS)
endforeach()

install(FILES "${CMAKE_SOURCE_DIR}/packaging/linux/com.corvaneaudio.tubolix.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CMAKE_SOURCE_DIR}/packaging/linux/com.corvaneaudio.tubolix.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
