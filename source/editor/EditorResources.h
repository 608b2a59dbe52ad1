#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <optional>

namespace tubolix
{
// The page's files (every file under source/ui, by its path there) and the framework's two frontend
// scripts under /js/juce/, served to the browser from the program's own data: the editor never
// reads any of them from disk. "/" is the page itself. The path arrives with its leading slash
// and must match exactly; any other path has no resource. Text is served with a UTF-8
// byte-order mark in front.
std::optional<juce::WebBrowserComponent::Resource> findEditorResource (const juce::String& path);
} // namespace tubolix
