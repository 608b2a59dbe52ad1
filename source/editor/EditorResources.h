#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <optional>

namespace tubolix
{
// The page, the framework's two frontend scripts and the logo, served to the browser from the
// program's own binary data: the editor never reads any of them from disk. The path arrives
// with its leading slash and must match exactly; any other path has no resource.
std::optional<juce::WebBrowserComponent::Resource> findEditorResource (const juce::String& path);
} // namespace tubolix
