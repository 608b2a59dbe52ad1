/*
 * Checks the lookup that serves the editor page's files to its embedded browser. Every file under
 * the page folder, and the framework's scripts, must come back by path with the right MIME type
 * and exact bytes, with text led by one UTF-8 byte-order mark. The expected bytes are read from
 * the source folders at test time, and servedBytesOf adds the mark as the served copy must have
 * it. LogCapture checks which lookups write a log line: only the page document and misses.
 */
#include "editor/EditorResources.h"
#include "editor/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

namespace tubolix::test
{
namespace
{
juce::MemoryBlock bytesOf (const juce::WebBrowserComponent::Resource& resource)
{
    return { resource.data.data(), resource.data.size() };
}

constexpr unsigned char utf8ByteOrderMark[] { 0xef, 0xbb, 0xbf };

// WebKitGTK reads text as windows-1252 unless it starts with a UTF-8 byte-order mark.
juce::MemoryBlock servedBytesOf (const juce::File& file, const juce::String& mimeType)
{
    juce::MemoryBlock contents;
    EXPECT_TRUE (file.loadFileAsData (contents)) << file.getFullPathName();
    // Adds the three-byte mark only to text types, and only when the file doesn't already start
    // with it, so the expectation never holds two marks; a file shorter than three bytes always
    // gets it.
    if (mimeType.startsWith ("text/")
        && (contents.getSize() < 3 || std::memcmp (contents.getData(), utf8ByteOrderMark, 3) != 0))
        contents.insert (utf8ByteOrderMark, sizeof (utf8ByteOrderMark), 0);
    return contents;
}

void expectServedAs (const juce::String& path, const juce::File& source, const juce::String& mimeType)
{
    const auto resource = findEditorResource (path);
    ASSERT_TRUE (resource.has_value()) << path;
    EXPECT_EQ (resource->mimeType, mimeType) << path;
    EXPECT_EQ (bytesOf (*resource), servedBytesOf (source, mimeType)) << path;
}

const juce::File uiFolder { TUBOLIX_UI_DIR };
const juce::File frontendFolder { TUBOLIX_JUCE_FRONTEND_DIR };

const std::map<juce::String, juce::String> typeOfExtension {
    { ".html", "text/html" },
    { ".css", "text/css" },
    { ".js", "text/javascript" },
    { ".png", "image/png" },
};
} // namespace

TEST (EditorResources, ServesEveryFileOfThePageFolderByItsPathWithTheTypeOfItsKind)
{
    std::set<juce::String> kindsSeen;

    for (const auto& file : uiFolder.findChildFiles (juce::File::findFiles, true))
    {
        // The key is the path relative to the folder with a leading slash, and backslashes become
        // slashes so Windows paths match page URLs: styles\page.css becomes /styles/page.css.
        const auto path = "/" + file.getRelativePathFrom (uiFolder).replaceCharacter ('\\', '/');
        const auto type = typeOfExtension.find (file.getFileExtension());
        if (type == typeOfExtension.end())
        {
            ADD_FAILURE() << path << ": a kind of file this test does not know";
            continue;
        }

        expectServedAs (path, file, type->second);
        kindsSeen.insert (type->first);
    }

    // the page as it stands: markup, style sheets, modules and its logo, under folders too
    EXPECT_EQ (kindsSeen.size(), typeOfExtension.size());
    // Names a file in a subfolder, so the walk above can't pass with only top-level files being
    // served.
    expectServedAs ("/modules/main.js", uiFolder.getChildFile ("modules/main.js"), "text/javascript");
}

TEST (EditorResources, ServesThePageAtTheRootAndTheFrameworksScriptsUnderJsJuce)
{
    expectServedAs ("/", uiFolder.getChildFile ("index.html"), "text/html");
    expectServedAs ("/js/juce/index.js", frontendFolder.getChildFile ("index.js"), "text/javascript");
    expectServedAs ("/js/juce/check_native_interop.js", frontendFolder.getChildFile ("check_native_interop.js"),
                    "text/javascript");
}

TEST (EditorResources, TextStartsWithOneByteOrderMarkAndStaysValidUtf8)
{
    for (const auto* path : { "/index.html", "/modules/main.js", "/styles/page.css", "/js/juce/index.js" })
    {
        const auto resource = findEditorResource (path);
        ASSERT_TRUE (resource.has_value()) << path;
        const auto& data = resource->data;
        // Six bytes is the least that lets both comparisons read whole: the leading mark and the
        // three bytes after it.
        ASSERT_GE (data.size(), 6u) << path;
        EXPECT_EQ (std::memcmp (data.data(), utf8ByteOrderMark, 3), 0) << path;
        EXPECT_NE (std::memcmp (data.data() + 3, utf8ByteOrderMark, 3), 0) << path << ": a second mark";
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data.data() + 3),
                                                            (int) data.size() - 3))
            << path;
    }
}

TEST (EditorResources, TheLogoIsAPng)
{
    const auto resource = findEditorResource ("/corvane-audio-logo.png");
    ASSERT_TRUE (resource.has_value());
    juce::PNGImageFormat png;
    // The false flag makes the stream read the resource's data in place, so resource must stay
    // alive while png reads it.
    juce::MemoryInputStream stream (resource->data.data(), resource->data.size(), false);
    EXPECT_TRUE (png.canUnderstand (stream));
}

// The browser asks for every file on every load: a log line per request would only bury the rest,
// so only the page document itself says that it was served, once per load.
TEST (EditorResources, OnlyThePageDocumentLogsThatItWasServed)
{
    LogCapture log;
    for (const auto* path : { "/modules/main.js", "/corvane-audio-logo.png", "/js/juce/index.js" })
        ASSERT_TRUE (findEditorResource (path).has_value()) << path;
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString (" | ");

    ASSERT_TRUE (findEditorResource ("/").has_value());
    EXPECT_EQ (log.lines, juce::StringArray { "Tubolix: Serving index.html" });
}

TEST (EditorResources, UnknownPathsHaveNoResourceAndTheLogNamesThem)
{
    // Matching is exact and case-sensitive: query strings, a missing leading slash, folder paths
    // with or without a trailing slash, parent or doubled segments and unknown files are all
    // refused.
    for (const auto* path :
         { "/favicon.ico", "/INDEX.HTML", "/index.html?x=1", "index.html", "/js/juce/", "/modules", "/modules/",
           "/modules/main.js/", "modules/main.js", "/styles/missing.css", "/../index.html", "//index.html", "" })
    {
        LogCapture log;
        EXPECT_FALSE (findEditorResource (path).has_value()) << path;
        EXPECT_TRUE (log.mentions ({ "not found", path })) << log.lines.joinIntoString (" | ");
    }
}
} // namespace tubolix::test
