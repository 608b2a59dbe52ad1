#include "editor/WebEngineLibraries.h"

#include <dlfcn.h>

namespace tubolix
{
namespace
{
// Every name under which JUCE's browser may open them (scripts/juce-patches/
// runtime-library-names.patch): the run-time packages' versioned names, then the -dev packages'.
constexpr const char* kWebEngineLibraries[] = {
    "libgtk-3.so.0",
    "libgtk-3.so",
    "libglib-2.0.so.0",
    "libglib-2.0.so",
    "libwebkit2gtk-4.1.so.0",
    "libjavascriptcoregtk-4.1.so.0",
    "libsoup-3.0.so.0",
    "libwebkit2gtk-4.1.so",
    "libjavascriptcoregtk-4.1.so",
    "libsoup-3.0.so",
    "libwebkit2gtk-4.0.so.37",
    "libjavascriptcoregtk-4.0.so.18",
    "libsoup-2.4.so.1",
    "libwebkit2gtk-4.0.so",
    "libjavascriptcoregtk-4.0.so",
    "libsoup-2.4.so",
};
} // namespace

void keepWebEngineLibrariesLoaded()
{
    // RTLD_NOLOAD only finds a library already loaded; RTLD_NODELETE then keeps it mapped after
    // its last dlclose. The reference taken here is given back at once.
    for (const auto* name : kWebEngineLibraries)
    {
        if (auto* handle = ::dlopen (name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
            ::dlclose (handle);
    }
}
} // namespace tubolix
