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

TEST (EditorResources, EachRequestIsLoggedByItsPath)
{
    for (const auto* path : { "/index.html", "/corvane-audio-logo.png", "/js/juce/index.js" })
    {
        LogCapture log;
        ASSERT_TRUE (findEditorResource (path).has_value()) << path;
        EXPECT_TRUE (log.mentions ({ "Tubolix", path })) << log.lines.joinIntoString (" | ");
        EXPECT_FALSE (log.mentions ("not found")) << log.lines.joinIntoString (" | ");
    }
}

TEST (EditorResources, UnknownPathsHaveNoResourceAndTheLogNamesThem)
{
    for (const auto* path :
         { "/favicon.ico", "/INDEX.HTML", "/index.html?x=1", "index.html", "/js/juce/", "/../index.html", "" })
    {
        LogCapture log;
        EXPECT_FALSE (findEditorResource (path).has_value()) << path;
        EXPECT_TRUE (log.mentions ({ "not found", path })) << log.lines.joinIntoString (" | ");
    }
}
} // namespace tubolix::test
