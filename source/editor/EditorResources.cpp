#include "editor/EditorResources.h"

#include "EditorPageFiles.h"

#include <algorithm>
#include <cstddef>

namespace tubolix
{
namespace
{
// WebKitGTK, fed through JUCE's resource scheme, ignores the page's <meta charset> and reads text
// as windows-1252; a UTF-8 byte-order mark in front is the one sign it always obeys.
constexpr std::byte utf8ByteOrderMark[] { std::byte { 0xef }, std::byte { 0xbb }, std::byte { 0xbf } };

bool isText (const juce::String& mimeType)
{
    return mimeType.startsWith ("text/");
}

juce::WebBrowserComponent::Resource resourceFrom (const EditorPage::File& file)
{
    const auto* bytes = reinterpret_cast<const std::byte*> (file.data);
    juce::WebBrowserComponent::Resource resource { std::vector<std::byte> (bytes, bytes + file.size), file.mimeType };

    if (isText (resource.mimeType)
        && ! std::equal (std::begin (utf8ByteOrderMark), std::end (utf8ByteOrderMark), resource.data.begin(),
                         resource.data.end()))
        resource.data.insert (resource.data.begin(), std::begin (utf8ByteOrderMark), std::end (utf8ByteOrderMark));

    return resource;
}
} // namespace

std::optional<juce::WebBrowserComponent::Resource> findEditorResource (const juce::String& path)
{
    const auto wanted = path == "/" ? juce::String ("/index.html") : path;
    const auto found = std::find_if (EditorPage::files.begin(), EditorPage::files.end(),
                                     [&] (const EditorPage::File& file) { return wanted == file.path; });

    if (found == EditorPage::files.end())
    {
        juce::Logger::writeToLog ("Tubolix: editor resource not found: " + path);
        return std::nullopt;
    }

    // One line per page load, not per file: it tells a user's log, and the host tests, that the
    // web view reached the page at all.
    if (wanted == "/index.html")
        juce::Logger::writeToLog ("Tubolix: Serving index.html");

    return resourceFrom (*found);
}
} // namespace tubolix
