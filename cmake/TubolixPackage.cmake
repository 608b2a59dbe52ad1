# The Debian package: `cpack --config build/CPackConfig.cmake` (scripts/build-package.sh) writes
# build/packages/tubolix_<version>_amd64.deb from the component "tubolix" installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tubolix)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Corvane Audio")
set(CPACK_PACKAGE_CONTACT "Corvane Audio <packages@corvane.audio>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "guitar-amplifier simulator for circuit bending (standalone, VST3, LV2)")
set(CPACK_PACKAGE_DESCRIPTION
    "Tubolix follows the signal path of a classic British high-gain head as ten tap points, lets \
you patch them with virtual cables, move where the guitar enters, switch circuit mods, sag the \
mains with a variac and shift the bias, then convolves a cabinet impulse response. This package \
holds the standalone application, the VST3 and LV2 plug-ins and tubolix-render, an offline \
renderer for the command line.")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Only the program's own component, never the JUCE tree's developer files.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Tubolix;${TUBOLIX_INSTALL_COMPONENT};/")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://corvane.audio/plugins/tubolix")
# The libraries the programs link: computed by dpkg-shlibdeps from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries JUCE opens at run time, which dpkg-shlibdeps cannot see: X11 and its extensions
# for every window, WebKitGTK with its JavaScript engine, libsoup, GTK and GLib for the editor.
# All run-time packages; the package never needs a -dev package.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libx11-6, libxext6, libxcursor1, libxinerama1, libxrender1, libxrandr2, \
libwebkit2gtk-4.1-0, libjavascriptcoregtk-4.1-0, libsoup-3.0-0, libgtk-3-0, libglib2.0-0")
# The Standalone offers JACK beside ALSA when a JACK library is there; JUCE opens it at run time.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libjack-jackd2-0 | libjack0")

include(CPack)
