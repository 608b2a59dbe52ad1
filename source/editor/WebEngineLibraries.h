#pragma once

namespace tubolix
{
// On Linux JUCE opens GTK, GLib and WebKitGTK (with JavaScriptCore and libsoup) in the host's
// process when the editor makes its browser, and closes them again when the plug-in's last
// instance goes. JavaScriptCore starts threads of its own as it loads, which nothing ends: a host
// that unloads the plug-in and goes on running (pluginval, a host that rescans or frees unused
// modules) then crashes as soon as such a thread wakes in code that is no longer mapped.
//
// Called once the browser exists, this marks whichever of those libraries are loaded as never to
// be unloaded, so that JUCE's closing them leaves them in place for the rest of the process.
// Libraries that are not loaded are left alone.
void keepWebEngineLibrariesLoaded();
} // namespace tubolix
