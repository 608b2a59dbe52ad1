// JUCE's X11 declarations are opt-in; this file asks X itself what JUCE's peer cannot tell.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/WindowVisibility.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tubolix
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
// JUCE counts a window as minimised only when the window manager marks that very window hidden.
// A plug-in's window, though, sits inside its host's window, which is the one that is minimised
// or closed to the tray, and a host may also just unmap it. Either way X reports the plug-in's
// window as no longer viewable, since a window is viewable only while it and all its ancestors
// are mapped.
bool isViewable (const juce::ComponentPeer& peer)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return false;

    XWindowAttributes attributes {};
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    return juce::X11Symbols::getInstance()->xGetWindowAttributes (windowSystem->getDisplay(), window, &attributes) != 0
           && attributes.map_state == IsViewable;
}
#else
bool isViewable (const juce::ComponentPeer&)
{
    return true;
}
#endif
} // namespace

bool isOnScreen (const juce::Component& component)
{
    const auto* peer = component.getPeer();
    return peer != nullptr && component.isShowing() && isViewable (*peer);
}
} // namespace tubolix
