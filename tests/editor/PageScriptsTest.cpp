/*
 * Tests the builders that turn editor state into JavaScript calls for the web page, each wrapped
 * in a typeof guard so a page without that function ignores it. Meter values are printed as fixed
 * six-decimal numbers and spectrum bands in six significant digits. Both formats are checked under
 * a comma-decimal process locale and with values that are not finite. Names go into one
 * single-quoted, printable-ASCII literal, and readLiteral decodes that literal back so any name
 * can be checked by a round trip.
 */
#include "editor/PageScripts.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tubolix::test
{
namespace
{
// Reads a single-quoted JavaScript string literal the way a script engine does, and checks on the
// way that it is printable ASCII (no raw line breaks or separators) and ends only at its last quote.
juce::String readLiteral (const juce::String& literal)
{
    std::vector<juce::CharPointer_UTF16::CharType> codeUnits;
    const auto text = literal.toStdString();
    EXPECT_TRUE (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') << text;

    // Runs over the characters between the two outer quotes only; for 'ab' (size 4) i takes 1 and
    // 2.
    for (size_t i = 1; i + 1 < text.size(); ++i)
    {
        const auto c = (unsigned char) text[i];
        EXPECT_TRUE (c >= 0x20 && c < 0x7f) << "not printable ASCII at " << i << ": " << text;
        // An escaped quote is consumed together with its backslash, so any quote seen here is
        // unescaped and a script engine would close the string at it.
        EXPECT_NE (c, '\'') << "literal ends early at " << i << ": " << text;
        if (c != '\\')
        {
            codeUnits.push_back (c);
            continue;
        }

        const auto escaped = text[++i];
        switch (escaped)
        {
            case 'n':
                codeUnits.push_back ('\n');
                break;
            case 'r':
                codeUnits.push_back ('\r');
                break;
            case 't':
                codeUnits.push_back ('\t');
                break;
            case 'u':
                codeUnits.push_back (
                    (juce::CharPointer_UTF16::CharType) std::stoi (text.substr (i + 1, 4), nullptr, 16));
                i += 4;
                break;
            // Covers \\, \' and \", which JavaScript reads as the character itself.
            default:
                codeUnits.push_back ((unsigned char) escaped);
                break;
        }
    }

    // Terminates the buffer so CharPointer_UTF16 knows where the text ends.
    codeUnits.push_back (0);
    return juce::String (juce::CharPointer_UTF16 (codeUnits.data()));
}
} // namespace

TEST (PageScripts, MetersUsePrintfFixedNotation)
{
    // Each argument is printed with %f (six decimals) and separated by comma and space.
    EXPECT_EQ (PageScripts::updateMeters (-60.0f, -12.5f, 0.0f, 3.25f),
               "if (typeof window.updateMeters === 'function') { window.updateMeters(-60.000000, -12.500000, "
               "0.000000, 3.250000); }");
}

TEST (PageScripts, SpectrumUsesSixSignificantDigitsWithoutSpaces)
{
    // Six significant digits as in %g: -23.564912 becomes -23.5649, -0.00001 becomes -1e-05,
    // -1234567 becomes -1.23457e+06, and bands are joined without spaces.
    const std::vector<float> bands { -23.564912f, -60.0f, -0.00001f, 0.0f, -100.0f, -1234567.0f };
    EXPECT_EQ (PageScripts::updateSpectrum (bands),
               "if (typeof window.updateSpectrum === 'function') { "
               "window.updateSpectrum([-23.5649,-60,-1e-05,0,-100,-1.23457e+06]); }");
}

TEST (PageScripts, ReadoutsAndAutogainStatusAreIntegers)
{
    EXPECT_EQ (PageScripts::updateVoltageMeters (120, 480, 32),
               "if (typeof window.updateVoltageMeters === 'function') { window.updateVoltageMeters(120, 480, 32); }");
    EXPECT_EQ (PageScripts::updateAutogainStatus (2),
               "if (typeof window.updateAutogainStatus === 'function') { window.updateAutogainStatus(2); }");
}

TEST (PageScripts, NumbersIgnoreTheProcessLocale)
{
    // A host may switch the process to a locale whose decimal separator is a comma, which would
    // turn one printf'd argument into two. Such a locale is compiled into a folder of the test's own.
    const juce::TemporaryFile localeFolder;
    juce::ChildProcess localedef;
    // localedef writes the compiled locale into the temporary folder, and LOCPATH later points the
    // C library there; any failure along the way skips the test rather than failing it.
    const auto compiled =
        localeFolder.getFile().createDirectory().wasOk()
        && localedef.start (juce::StringArray { "localedef", "-c", "-i", "de_DE", "-f", "UTF-8",
                                                localeFolder.getFile().getChildFile ("de_DE.UTF-8").getFullPathName() })
        && localedef.waitForProcessToFinish (60000) && localedef.getExitCode() == 0;
    if (! compiled)
        GTEST_SKIP() << "localedef could not compile de_DE.UTF-8 (Debian package locales)";

    // Copied into a std::string because the pointer setlocale returns may be overwritten by the
    // next setlocale call.
    const std::string savedLocale = std::setlocale (LC_NUMERIC, nullptr);
    setenv ("LOCPATH", localeFolder.getFile().getFullPathName().toRawUTF8(), 1);
    ASSERT_NE (std::setlocale (LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    char printed[32] {};
    // A control value printed under the same locale, used to prove the switch really took effect.
    std::snprintf (printed, sizeof (printed), "%f", -1.5);

    const auto meters = PageScripts::updateMeters (-1.5f, 0.0f, 0.0f, 0.0f);
    const std::vector<float> bands { -2.5f };
    const auto spectrum = PageScripts::updateSpectrum (bands);

    // The locale and LOCPATH are restored before any assertion, so a failing check cannot leave
    // later tests running with a comma separator.
    std::setlocale (LC_NUMERIC, savedLocale.c_str());
    unsetenv ("LOCPATH");
    localeFolder.getFile().deleteRecursively();

    // Without "-1,500000" here the locale never changed and the two checks below would prove
    // nothing.
    ASSERT_STREQ (printed, "-1,500000") << "the locale did not take effect";
    EXPECT_TRUE (meters.contains ("updateMeters(-1.500000, 0.000000, 0.000000, 0.000000)")) << meters;
    EXPECT_TRUE (spectrum.contains ("[-2.5]")) << spectrum;
}

TEST (PageScripts, ValuesThatAreNotFiniteStayValidScript)
{
    const auto infinity = std::numeric_limits<float>::infinity();
    // The expected text uses JavaScript's own Infinity and NaN, while finite arguments keep the
    // fixed format.
    EXPECT_TRUE (PageScripts::updateMeters (-infinity, infinity, std::numeric_limits<float>::quiet_NaN(), 0.0f)
                     .contains ("window.updateMeters(-Infinity, Infinity, NaN, 0.000000)"));
    const std::vector<float> bands { -infinity, 1.0f };
    EXPECT_TRUE (PageScripts::updateSpectrum (bands).contains ("[-Infinity,1]"));
}

TEST (PageScripts, NameCarryingScriptsWrapTheNameInOneLiteral)
{
    EXPECT_EQ (PageScripts::updateIRStatus (true, "Room.wav"),
               "if (typeof window.updateIRStatus === 'function') { window.updateIRStatus(true, 'Room.wav'); }");
    // With no name, an empty literal is still passed, so the page always receives two arguments.
    EXPECT_EQ (PageScripts::updateIRStatus (false, {}),
               "if (typeof window.updateIRStatus === 'function') { window.updateIRStatus(false, ''); }");
    EXPECT_EQ (PageScripts::onPresetLoaded ("Lead"),
               "if (typeof window.onPresetLoaded === 'function') { window.onPresetLoaded('Lead'); }");
    // The apostrophe is escaped with a backslash so it stays inside the literal.
    EXPECT_EQ (PageScripts::onPresetSaved ("Mike's Lead"),
               "if (typeof window.onPresetSaved === 'function') { window.onPresetSaved('Mike\\'s Lead'); }");
}

TEST (PageScripts, PatchbayCarriesEveryConnectionInOrderAndTheInputDestination)
{
    RoutingMatrix::Cells connections {};
    EXPECT_EQ (PageScripts::updatePatchbay (connections, 0),
               "if (typeof window.updatePatchbay === 'function') { window.updatePatchbay([], 0); }");

    // The cells are set in scrambled order; the expected array lists them by source, then
    // destination, which shows a row-by-row scan. The second argument is passed through as a plain
    // integer.
    connections[10][3] = connections[0][1] = connections[4][4] = connections[0][10] = true;
    EXPECT_EQ (PageScripts::updatePatchbay (connections, 11),
               "if (typeof window.updatePatchbay === 'function') { "
               "window.updatePatchbay([[0,1],[0,10],[4,4],[10,3]], 11); }");
}

TEST (PageScripts, CharactersBeyondAsciiGoAsUnicodeEscapes)
{
    EXPECT_EQ (PageScripts::javascriptStringLiteral (juce::String::fromUTF8 ("Kl\xc3\xa4nge \xf0\x9f\x8e\xb8")),
               "'Kl\\u00e4nge \\ud83c\\udfb8'");
    EXPECT_EQ (PageScripts::javascriptStringLiteral (juce::String::charToString (0x2028) + "\x01"), "'\\u2028\\u0001'");
}

TEST (PageScripts, AnyNameSurvivesTheLiteralIntactInAscii)
{
    // The names cover quotes, backslashes including a trailing one, line breaks, tabs, separators,
    // control characters including 0x7f, characters beyond ASCII, and the empty name.
    const juce::String names[] = {
        "plain",
        "Mike's Lead",
        "back\\slash\\",
        "ends with backslash \\",
        "double \"quotes\"",
        "line\nbreak\r\nand\ttab",
        "'); alert(1); ('",
        "\\'); alert(1); //",
        juce::String::charToString (0x2028) + "separators" + juce::String::charToString (0x2029),
        juce::String::charToString (0x01) + "control" + juce::String::charToString (0x1f)
            + juce::String::charToString (0x7f),
        juce::String::fromUTF8 ("Kl\xc3\xa4nge \xe2\x80\x94 \xf0\x9f\x8e\xb8"),
        "",
    };

    // Decoding the literal back to the exact name checks both the escaping and that the literal
    // ends only at its final quote.
    for (const auto& name : names)
        EXPECT_EQ (readLiteral (PageScripts::javascriptStringLiteral (name)), name) << name;
}
} // namespace tubolix::test
