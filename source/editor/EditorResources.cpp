#include "editor/EditorResources.h"

#include "EditorAssets.h"

#include <algorithm>
#include <cstddef>

namespace tubolix
{
namespace
{
juce::WebBrowserComponent::Resource resourceFrom (const char* data, int size, const char* mimeType)
{
    const auto* bytes = reinterpret_cast<const std::byte*> (data);
    return { std::vector<std::byte> (bytes, bytes + size), mimeType };
}
// WebKitGTK, fed through JUCE's resource scheme, ignores the page's <meta charset> and reads it
// as windows-1252; a UTF-8 byte-order mark in front is the one sign it always obeys.
juce::WebBrowserComponent::Resource pageResource()
{
    static constexpr std::byte utf8ByteOrderMark[] { std::byte { 0xef }, std::byte { 0xbb }, std::byte { 0xbf } };

    auto page = resourceFrom (EditorAssets::index_html, EditorAssets::index_htmlSize, "text/html");
    if (! std::equal (std::begin (utf8ByteOrderMark), std::end (utf8ByteOrderMark), page.data.begin(), page.data.end()))
        page.data.insert (page.data.begin(), std::begin (utf8ByteOrderMark), std::end (utf8ByteOrderMark));
    return page;
}
} // namespace

std::optional<juce::WebBrowserComponent::Resource> findEditorResource (const juce::String& path)
{
    juce::Logger::writeToLog ("Tubolix: Resource request for: " + path);

    if (path == "/" || path == "/index.html")
    {
        juce::Logger::writeToLog ("Tubolix: Serving index.html, size: " + juce::String (EditorAssets::index_htmlSize));
        return pageResource();
    }

    if (path == "/js/juce/index.js")
        return resourceFrom (EditorAssets::index_js, EditorAssets::index_jsSize, "text/javascript");

    if (path == "/js/juce/check_native_interop.js")
        return resourceFrom (EditorAssets::check_native_interop_js, EditorAssets::check_native_interop_jsSize,
                             "text/javascript");

    if (path == "/corvane-audio-logo.png")
        return resourceFrom (EditorAssets::corvaneaudiologo_png, EditorAssets::corvaneaudiologo_pngSize, "image/png");

    juce::Logger::writeToLog ("Tubolix: ERROR - Resource not found: " + path);
    juce::Logger::writeToLog ("Tubolix: BinaryData check - index.html size: "
                              + juce::String (EditorAssets::index_htmlSize));
    return std::nullopt;
}
} // namespace tubolix
