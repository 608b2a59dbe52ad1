#include "editor/EditorResources.h"
#include "editor/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tubolix::test
{
namespace
{
juce::MemoryBlock bytesOf (const juce::WebBrowserComponent::Resource& resource)
{
    return { resource.data.data(), resource.data.size() };
}

juce::MemoryBlock fileContents (const juce::File& file)
{
    juce::MemoryBlock contents;
    EXPECT_TRUE (file.loadFileAsData (contents)) << file.getFullPathName();
    return contents;
}

const juce::File uiFolder { TUBOLIX_UI_DIR };
constexpr unsigned char utf8ByteOrderMark[] { 0xef, 0xbb, 0xbf };
const juce::File frontendFolder { TUBOLIX_JUCE_FRONTEND_DIR };
} // namespace

TEST (EditorResources, ServesEachKnownPathWithItsTypeAndTheFileAsBuilt)
{
    const struct
    {
        const char* path;
        const char* mimeType;
        juce::File source;
    } cases[] = {
        { "/", "text/html", uiFolder.getChildFile ("index.html") },
        { "/index.html", "text/html", uiFolder.getChildFile ("index.html") },
        { "/js/juce/index.js", "text/javascript", frontendFolder.getChildFile ("index.js") },
        { "/js/juce/check_native_interop.js", "text/javascript",
          frontendFolder.getChildFile ("check_native_interop.js") },
        { "/corvane-audio-logo.png", "image/png", uiFolder.getChildFile ("corvane-audio-logo.png") },
    };

    for (const auto& c : cases)
    {
        const auto resource = findEditorResource (c.path);
        ASSERT_TRUE (resource.has_value()) << c.path;
        EXPECT_EQ (resource->mimeType, c.mimeType) << c.path;

        // WebKitGTK reads the page as windows-1252 unless it starts with a UTF-8 byte-order mark.
        auto expected = fileContents (c.source);
        if (juce::String (c.mimeType) == "text/html"
            && (expected.getSize() < 3 || std::memcmp (expected.getData(), utf8ByteOrderMark, 3) != 0))
            expected.insert (utf8ByteOrderMark, sizeof (utf8ByteOrderMark), 0);
        EXPECT_EQ (bytesOf (*resource), expected) << c.path;
    }
}

TEST (EditorResources, TheLogoIsAPng)
{
    const auto resource = findEditorResource ("/corvane-audio-logo.png");
    ASSERT_TRUE (resource.has_value());
    juce::PNGImageFormat png;
    juce::MemoryInputStream stream (resource->data.data(), resource->data.size(), false);
    EXPECT_TRUE (png.canUnderstand (stream));
}

TEST (EditorResources, LogsEachRequestAndThePageSize)
{
    LogCapture log;
    findEditorResource ("/");
    const auto pageSize = uiFolder.getChildFile ("index.html").getSize();
    EXPECT_EQ (log.lines, juce::StringArray ("Tubolix: Resource request for: /",
                                             "Tubolix: Serving index.html, size: " + juce::String (pageSize)));
}

TEST (EditorResources, UnknownPathsHaveNoResourceAndTwoErrorLines)
{
    const auto pageSize = juce::String (uiFolder.getChildFile ("index.html").getSize());

    for (const auto* path :
         { "/favicon.ico", "/INDEX.HTML", "/index.html?x=1", "index.html", "/js/juce/", "/../index.html", "" })
    {
        LogCapture log;
        EXPECT_FALSE (findEditorResource (path).has_value()) << path;
        EXPECT_EQ (log.lines, juce::StringArray ("Tubolix: Resource request for: " + juce::String (path),
                                                 "Tubolix: ERROR - Resource not found: " + juce::String (path),
                                                 "Tubolix: BinaryData check - index.html size: " + pageSize));
    }
}
} // namespace tubolix::test
