/*
 * Builds the JavaScript text that the editor pushes into the page. Each public function formats
 * its arguments into an argument list, and guardedCall wraps that list into a call to one function
 * on window, behind a typeof check. Numbers go through scriptNumber, which writes them with
 * std::to_chars so the process locale cannot change them. Strings taken from names go through
 * javascriptStringLiteral, which escapes everything outside printable ASCII. tunerSettings,
 * midiBindingsJson and connectionList return bare JSON text, which fits inside a call or stands on
 * its own as an answer.
 */
#include "editor/PageScripts.h"

#include "parameters/ParameterTable.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tubolix::PageScripts
{
namespace
{
// For "updateGateLed" with arguments "true" this gives: if (typeof window.updateGateLed ===
// 'function') { window.updateGateLed(true); }. The function name is pasted in as it is, so it must
// be a plain identifier. Every caller here passes a literal name.
juce::String guardedCall (const char* function, const juce::String& arguments)
{
    return juce::String ("if (typeof window.") + function + " === 'function') { window." + function + "(" + arguments
           + "); }";
}

// The numbers are written as the C locale writes them (a host may switch the process to a locale
// with a decimal comma, which would split one argument into two). A value that is not finite
// becomes the script's own spelling of it, since printf's "nan" and "inf" would not parse.
juce::String scriptNumber (double value, std::chars_format format, int precision)
{
    if (std::isnan (value))
        return "NaN";
    if (std::isinf (value))
        return value > 0.0 ? "Infinity" : "-Infinity";

    // Sixty-four characters hold the fixed six-decimal form of any finite float the callers pass.
    // The largest float has 39 integer digits, and a sign, a point and six decimals bring that to
    // 47.
    std::array<char, 64> text {};
    const auto result = std::to_chars (text.data(), text.data() + text.size(), value, format, precision);
    jassert (result.ec == std::errc());
    // result.ptr marks the end of the written text and to_chars writes no terminating zero, so the
    // length is passed explicitly.
    return juce::String (text.data(), (size_t) (result.ptr - text.data()));
}

// printf's %f: six decimals.
juce::String fixedSix (float value)
{
    // For example, 0.5f gives 0.500000 and 1e-7f gives 0.000000, because only six decimals are
    // kept.
    return scriptNumber (value, std::chars_format::fixed, 6);
}

// What a default-configured output stream writes: six significant digits, shortest form.
juce::String sixSignificant (float value)
{
    // Trailing zeros are dropped and large or tiny values switch to exponent form: 440.0f gives
    // 440, 0.25f gives 0.25 and 1234567.0f gives 1.23457e+06. Each of these is a valid script
    // number.
    return scriptNumber (value, std::chars_format::general, 6);
}

void appendUnicodeEscape (juce::String& literal, juce::juce_wchar codeUnit)
{
    literal << "\\u" << juce::String::toHexString ((int) codeUnit).paddedLeft ('0', 4);
}

void appendEscaped (juce::String& literal, juce::juce_wchar character)
{
    // Characters with a short escape use it. Both kinds of quote are escaped, so the text can
    // never close the literal, whichever quote it is written in.
    switch (character)
    {
        case '\\':
            literal << "\\\\";
            return;
        case '\'':
            literal << "\\'";
            return;
        case '"':
            literal << "\\\"";
            return;
        case '\n':
            literal << "\\n";
            return;
        case '\r':
            literal << "\\r";
            return;
        case '\t':
            literal << "\\t";
            return;
        default:
            break;
    }

    // Printable ASCII from space to tilde passes through unchanged. 0x7f (DEL) falls through and
    // becomes an escape.
    if (character >= 0x20 && character < 0x7f)
    {
        literal << juce::String::charToString (character);
        return;
    }

    // Control characters, line separators and everything beyond ASCII go as \u escapes (a pair
    // of them above the basic plane). Beyond ASCII this is not a matter of the script's syntax:
    // JUCE's Linux browser process drops or garbles any script that contains such characters.
    if (character > 0xffff)
    {
        // The code point is split into a UTF-16 surrogate pair. For U+1F600 the offset is 0xF600,
        // the high unit is 0xd800 + 0x3d = 0xd83d and the low unit is 0xdc00 + 0x200 = 0xde00.
        const auto offset = character - 0x10000;
        appendUnicodeEscape (literal, 0xd800 + (offset >> 10));
        appendUnicodeEscape (literal, 0xdc00 + (offset & 0x3ff));
        return;
    }

    appendUnicodeEscape (literal, character);
}
} // namespace

juce::String updateMeters (float inputRms, float outputRms, float inputPeak, float outputPeak)
{
    // Four fixed-point arguments with six decimals each. An input RMS of 0.5 is written as
    // 0.500000.
    return guardedCall ("updateMeters", fixedSix (inputRms) + ", " + fixedSix (outputRms) + ", " + fixedSix (inputPeak)
                                            + ", " + fixedSix (outputPeak));
}

juce::String updateSpectrum (std::span<const float> bandLevels)
{
    // The levels form a JSON array in band order, with no spaces between them. An empty span gives
    // updateSpectrum([]).
    juce::String numbers;
    for (size_t band = 0; band < bandLevels.size(); ++band)
    {
        if (band > 0)
            numbers << ",";
        numbers << sixSignificant (bandLevels[band]);
    }
    return guardedCall ("updateSpectrum", "[" + numbers + "]");
}

juce::String updateVoltageMeters (int acVoltage, int plateVoltage, int biasCurrent)
{
    return guardedCall ("updateVoltageMeters", juce::String (acVoltage) + ", " + juce::String (plateVoltage) + ", "
                                                   + juce::String (biasCurrent));
}

juce::String updateAutogainStatus (int status)
{
    return guardedCall ("updateAutogainStatus", juce::String (status));
}

juce::String updateIRStatus (bool loaded, const juce::String& fileName)
{
    // The file name goes through javascriptStringLiteral, so a name holding a quote, a backslash
    // or a non-ASCII letter cannot break the script.
    return guardedCall ("updateIRStatus",
                        juce::String (loaded ? "true" : "false") + ", " + javascriptStringLiteral (fileName));
}

juce::String updatePatchbay (const RoutingMatrix::Cells& connections, int inputDestination)
{
    return guardedCall ("updatePatchbay", connectionList (connections) + ", " + juce::String (inputDestination));
}

juce::String updateCurrentPreset (const juce::String& currentPresetJson)
{
    // The JSON text is inserted as it is, so the caller must pass one complete object. PageSync
    // passes PresetJson::current, which is already ASCII.
    return guardedCall ("updateCurrentPreset", currentPresetJson);
}

juce::String onPresetLoaded (const juce::String& presetName)
{
    return guardedCall ("onPresetLoaded", javascriptStringLiteral (presetName));
}

juce::String onPresetSaved (const juce::String& presetName)
{
    return guardedCall ("onPresetSaved", javascriptStringLiteral (presetName));
}

juce::String updateTuner (const juce::var& reading)
{
    // ASCII encoding keeps non-ASCII text out of the script, and two decimal places keep it short.
    // A void reading becomes null, which the page receives in place of a reading.
    const auto json = juce::JSON::FormatOptions {}
                          .withEncoding (juce::JSON::Encoding::ascii)
                          .withSpacing (juce::JSON::Spacing::none)
                          .withMaxDecimalPlaces (2);
    return guardedCall ("updateTuner", reading.isVoid() ? juce::String ("null") : juce::JSON::toString (reading, json));
}

juce::String updateGateLed (bool closed)
{
    return guardedCall ("updateGateLed", closed ? "true" : "false");
}

juce::String updateTunerSettings (float referenceHz, bool muteWhileTuning, bool open)
{
    return guardedCall ("updateTunerSettings", tunerSettings (referenceHz, muteWhileTuning, open));
}

// For example, 440.0f, false, true gives {"referenceHz":440,"muteWhileTuning":false,"open":true},
// and 442.5f is written as 442.5.
juce::String tunerSettings (float referenceHz, bool muteWhileTuning, bool open)
{
    return "{\"referenceHz\":" + sixSignificant (referenceHz) + ",\"muteWhileTuning\":"
           + (muteWhileTuning ? "true" : "false") + ",\"open\":" + (open ? "true" : "false") + "}";
}

juce::String onMidiBindingsChanged (const MidiBindings& bindings)
{
    return guardedCall ("onMidiBindingsChanged", midiBindingsJson (bindings));
}

juce::String onMidiProgramChange (int program, const juce::String& programName)
{
    return guardedCall ("onMidiProgramChange", juce::String (program) + ", " + javascriptStringLiteral (programName));
}

// learningParameter and every binding's parameterIndex are used directly as positions in
// Parameters::all, so each must be a valid index unless learning is kNone. The bindings are
// written in the order list() returns them.
juce::String midiBindingsJson (const MidiBindings& bindings)
{
    const auto learning = bindings.learningParameter();
    juce::String json = "{\"learning\":";
    json << (learning == MidiBindings::kNone ? juce::String ("null")
                                             : "\"" + juce::String (Parameters::all[(size_t) learning]->id) + "\"");
    json << ",\"bindings\":{";
    juce::StringArray entries;
    for (const auto& binding : bindings.list())
        entries.add ("\"" + juce::String (Parameters::all[(size_t) binding.parameterIndex]->id)
                     + "\":" + juce::String (binding.controller));
    return json + entries.joinIntoString (",") + "}}";
}

juce::String connectionList (const RoutingMatrix::Cells& connections)
{
    // Rows are walked before columns, so the pairs come out sorted by source and then by
    // destination. All kNumNodes squared cells are checked.
    juce::StringArray pairs;
    for (int source = 0; source < kNumNodes; ++source)
        for (int destination = 0; destination < kNumNodes; ++destination)
            if (connections[(size_t) source][(size_t) destination])
                pairs.add ("[" + juce::String (source) + "," + juce::String (destination) + "]");

    return "[" + pairs.joinIntoString (",") + "]";
}

juce::String javascriptStringLiteral (const juce::String& text)
{
    juce::String literal;
    // The UTF-8 size plus the two quotes is only an initial reservation. Escapes can make the
    // literal longer, and the string grows as needed.
    literal.preallocateBytes (text.getNumBytesAsUTF8() + 2);
    literal << "'";
    // Iteration yields whole code points, so a character beyond the basic plane arrives as one
    // value. appendEscaped then turns it into a surrogate pair.
    for (auto character : text)
        appendEscaped (literal, character);
    literal << "'";
    return literal;
}
} // namespace tubolix::PageScripts
