/*
 * Reads the tool's command line into RenderOptions. Flags without values are matched as whole
 * arguments; options that take a value accept "--name=value" or "--name value", and applyOption
 * checks each value and stores it. Parsing stops at the first problem, and the error text in
 * ParsedOptions is the only sign of failure, so callers must test it before trusting the options.
 * Every path is resolved against the given working directory. After the loop, the three cabinet
 * options are checked to exclude one another.
 */
#include "RenderOptions.h"

#include "parameters/NumberText.h"

#include <charconv>

namespace tubolix::render
{
namespace
{
// The upper bound for --block is 1 << 16, that is 65536 samples.
constexpr int kMaximumBlockSize = 1 << 16;
// The default output is resolved against the working directory before parsing, so --output
// replaces it.
constexpr auto kDefaultOutputName = "tubolix-demo.wav";

// The whole text, white space around it aside, is the number; nothing is read from a prefix.
bool parseInteger (const juce::String& text, int& value)
{
    const auto trimmed = text.trim().toStdString();
    const auto* const end = trimmed.data() + trimmed.size();
    int number = 0;
    const auto [numberEnd, error] = std::from_chars (trimmed.data(), end, number);
    if (error != std::errc {} || numberEnd != end)
        return false;
    value = number;
    return true;
}

// The number must use up the whole trimmed text; value is left unchanged on failure.
bool parseNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim().toStdString();
    const auto number = readNumberPrefix (trimmed);
    if (! number.has_value() || number->length != trimmed.size())
        return false;
    value = number->value;
    return true;
}

// Bus names as hosts show them: Main, Node1..Node10, Cabinet.
int busIndexOf (const juce::String& name)
{
    if (name == "Main")
        return 0;
    if (name == "Cabinet")
        return 11;
    if (name.startsWith ("Node"))
    {
        int node = 0;
        if (parseInteger (name.substring (4), node) && node >= 1 && node <= 10 && name == "Node" + juce::String (node))
            return node;
    }
    return -1;
}

// Walks the argument list once from the front; it holds a reference, so the list must outlive the
// reader.
class ArgumentReader
{
public:
    explicit ArgumentReader (const juce::StringArray& list)
        : arguments (list)
    {
    }

    bool atEnd() const { return position >= arguments.size(); }
    // Callers test atEnd before calling, since next always advances.
    juce::String next() { return arguments[position++]; }

    // The value of an option: the rest of "--name=value", or the following argument.
    bool valueOf (const juce::String& option, juce::String& inlineValue, juce::String& value, juce::String& error)
    {
        // An empty inline value, as in "--output=", counts as none, so the following argument is
        // taken instead.
        if (inlineValue.isNotEmpty())
        {
            value = inlineValue;
            return true;
        }
        if (atEnd())
        {
            error = option + " needs a value";
            return false;
        }
        value = next();
        return true;
    }

private:
    const juce::StringArray& arguments;
    int position = 0;
};

// Stores one option's value and answers an empty string on success or the message for the first
// problem it finds.
juce::String applyOption (RenderOptions& options, const juce::String& option, const juce::String& value,
                          const juce::File& workingDirectory)
{
    if (option == "--input")
    {
        options.input = workingDirectory.getChildFile (value);
    }
    else if (option == "--output")
    {
        options.output = workingDirectory.getChildFile (value);
    }
    else if (option == "--rate")
    {
        double rate = 0.0;
        // Applies only to the demo phrase; an --input file keeps its own rate.
        if (! parseNumber (value, rate) || rate < 8000.0 || rate > 384000.0)
            return "--rate must be a sample rate from 8000 to 384000 Hz, not '" + value + "'";
        options.demoSampleRate = rate;
    }
    else if (option == "--set")
    {
        // The identifier is everything before the first '=', trimmed, and the number is everything
        // after it: "drive = 3.5" gives "drive" and " 3.5", which parseNumber trims, while "a=b=c"
        // fails as not a number.
        const auto identifier = value.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto number = value.fromFirstOccurrenceOf ("=", false, false);
        double parsed = 0.0;
        if (! value.contains ("=") || identifier.isEmpty())
            return "--set expects ID=VALUE, not '" + value + "'";
        if (! parseNumber (number, parsed))
            return "--set " + identifier + ": '" + number + "' is not a number";
        // The identifier is not looked up here; checkAssignments does that once parsing is over.
        // Each --set adds an entry, so repeats for one identifier all stay in the list.
        options.assignments.push_back ({ identifier, (float) parsed });
    }
    else if (option == "--cable")
    {
        int source = 0, destination = 0;
        // "3:10" gives source 3 and destination 10; the text after the first ':' must itself be a
        // whole integer, so "3:4:5" fails.
        if (! value.contains (":") || ! parseInteger (value.upToFirstOccurrenceOf (":", false, false), source)
            || ! parseInteger (value.fromFirstOccurrenceOf (":", false, false), destination))
            return "--cable expects SRC:DST with two node indices, not '" + value + "'";
        if (source < 0 || source > 10 || destination < 0 || destination > 10)
            return "--cable " + value + ": node indices must lie in 0..10";
        options.cables.push_back ({ source, destination });
    }
    else if (option == "--bus")
    {
        // busIndex is stored before the check; on a bad name it holds -1, but the error ends
        // parsing.
        options.busIndex = busIndexOf (value);
        if (options.busIndex < 0)
            return "--bus must be Main, Node1..Node10 or Cabinet, not '" + value + "'";
        options.busName = value;
    }
    else if (option == "--block")
    {
        // parseInteger writes blockSize only when the text is an integer, so "abc" leaves the
        // default and still reports the error.
        if (! parseInteger (value, options.blockSize) || options.blockSize < 1 || options.blockSize > kMaximumBlockSize)
            return "--block must be a whole number from 1 to " + juce::String (kMaximumBlockSize) + ", not '" + value
                   + "'";
    }
    else if (option == "--format")
    {
        if (value == "float")
            options.format = SampleFormat::float32;
        else if (value == "pcm24")
            options.format = SampleFormat::pcm24;
        else
            return "--format must be float or pcm24, not '" + value + "'";
    }
    else if (option == "--preset")
    {
        int index = 0;
        // Only the lower bound is enforced here; a negative index or non-integer is rejected.
        if (! parseInteger (value, index) || index < 0)
            return "--preset expects a factory preset index, not '" + value + "'";
        options.factoryPreset = index;
    }
    else if (option == "--preset-file")
    {
        options.presetFile = workingDirectory.getChildFile (value);
    }
    else if (option == "--preset-dir")
    {
        options.presetFolder = workingDirectory.getChildFile (value);
    }
    else if (option == "--save-preset")
    {
        options.savePreset = workingDirectory.getChildFile (value);
    }
    else if (option == "--ir")
    {
        options.impulseResponse = workingDirectory.getChildFile (value);
    }
    else if (option == "--state-in")
    {
        options.stateIn = workingDirectory.getChildFile (value);
    }
    else if (option == "--state-out")
    {
        options.stateOut = workingDirectory.getChildFile (value);
    }
    else if (option == "--midi")
    {
        options.midiFile = workingDirectory.getChildFile (value);
    }
    else
    {
        // Reached only if withValue lists an option that no branch above handles.
        return "unknown option " + option;
    }
    return {};
}
} // namespace

// Starts from the defaults in RenderOptions plus the default output, then reads the arguments in
// order, so a later occurrence of an option replaces an earlier one, except --set and --cable,
// which accumulate.
ParsedOptions parseRenderOptions (const juce::StringArray& arguments, const juce::File& workingDirectory)
{
    ParsedOptions parsed;
    auto& options = parsed.options;
    options.output = workingDirectory.getChildFile (kDefaultOutputName);

    ArgumentReader reader (arguments);
    // The loop ends at the first error, leaving later arguments unread.
    while (! reader.atEnd() && parsed.error.isEmpty())
    {
        const auto argument = reader.next();
        if (argument == "--help" || argument == "-h")
        {
            options.showHelp = true;
            continue;
        }
        if (argument == "--version")
        {
            options.showVersion = true;
            continue;
        }
        // Matches both the bare flag and "--list-parameters=FORMAT", but not a format given as the
        // next argument.
        if (argument.upToFirstOccurrenceOf ("=", false, false) == "--list-parameters")
        {
            // The format is given only as "=FORMAT": a following argument stays an argument.
            const auto format = argument.fromFirstOccurrenceOf ("=", false, false);
            // The bare flag means text; "--list-parameters=" contains '=' with nothing after it,
            // so it falls through to the error with an empty format.
            if (format.isEmpty() && ! argument.contains ("="))
                options.listParameters = ListingFormat::text;
            else if (format == "text")
                options.listParameters = ListingFormat::text;
            else if (format == "json")
                options.listParameters = ListingFormat::json;
            else
            {
                parsed.error = "--list-parameters takes =text or =json, not '" + format + "'";
                break;
            }
            continue;
        }
        if (argument == "--list-presets")
        {
            options.listPresets = true;
            continue;
        }
        if (argument == "--report")
        {
            options.report = true;
            continue;
        }
        if (argument == "--no-cabinet")
        {
            options.noCabinet = true;
            continue;
        }
        if (argument == "--builtin-cabinet")
        {
            options.builtInCabinet = true;
            continue;
        }
        // Bare words and single-dash options other than -h are rejected here.
        if (! argument.startsWith ("--"))
        {
            parsed.error = "unexpected argument '" + argument + "'";
            break;
        }

        // A flag handled above and written with a value, like "--report=1", splits to "--report",
        // which is not in withValue and so is reported as unknown.
        const auto option = argument.upToFirstOccurrenceOf ("=", false, false);
        auto inlineValue = argument.fromFirstOccurrenceOf ("=", false, false);
        static const juce::StringArray withValue { "--input",    "--output",      "--rate",       "--set",
                                                   "--cable",    "--bus",         "--block",      "--format",
                                                   "--preset",   "--preset-file", "--ir",         "--save-preset",
                                                   "--state-in", "--state-out",   "--preset-dir", "--midi" };
        if (! withValue.contains (option))
        {
            parsed.error = "unknown option " + option;
            break;
        }

        juce::String value;
        // valueOf fills the error when the value is missing; otherwise applyOption's answer
        // replaces the error, empty on success.
        if (reader.valueOf (option, inlineValue, value, parsed.error))
            parsed.error = applyOption (options, option, value, workingDirectory);
    }
    // Counts how many of the three cabinet choices were given; more than one is rejected.
    const auto cabinetChoices =
        (options.impulseResponse.has_value() ? 1 : 0) + (options.noCabinet ? 1 : 0) + (options.builtInCabinet ? 1 : 0);
    // Checked only when parsing succeeded, so an earlier message is never replaced.
    if (parsed.error.isEmpty() && cabinetChoices > 1)
        parsed.error = "--ir, --no-cabinet and --builtin-cabinet exclude each other";
    return parsed;
}

juce::String usageText()
{
    return "usage: tubolix-render [--input FILE] [--output FILE] [options]\n"
           "Renders audio through the Tubolix amplifier. Without --input it renders a built-in\n"
           "clean DI guitar phrase.\n"
           "\n"
           "  --input FILE        WAV or AIFF, mono or stereo, at its own sample rate\n"
           "  --output FILE       stereo WAV to write (default tubolix-demo.wav)\n"
           "  --rate HZ           sample rate of the demo phrase (default 48000)\n"
           "  --set ID=VALUE      set a parameter in its own units (choice: index, switch: 0/1)\n"
           "  --cable SRC:DST     patch a cable between signal points 0..10 (10 = Cabinet)\n"
           "  --bus NAME          write bus Main (default), Node1..Node10 or Cabinet\n"
           "  --block N           block size in samples (default 512)\n"
           "  --format F          float (32-bit, default) or pcm24\n"
           "  --preset INDEX      apply a factory preset (0..6)\n"
           "  --preset-file FILE  load a .tbxpreset file\n"
           "  --save-preset FILE  save the settings as a .tbxpreset file before rendering\n"
           "  --ir FILE           convolve with this WAV or AIFF impulse response\n"
           "  --no-cabinet        take the cabinet response out of the signal path\n"
           "  --builtin-cabinet   convolve with the built-in 4 x 12 response, whatever a state names\n"
           "  --state-in FILE     restore a saved host state block\n"
           "  --state-out FILE    write the host state block before rendering\n"
           "                      (applied in order: state, preset, preset file, --set, --cable,\n"
           "                      --ir, --no-cabinet or --builtin-cabinet)\n"
           "  --midi FILE         play a Standard MIDI File's program changes and the controllers\n"
           "                      bound in the state at their times\n"
           "  --report            print levels, spectrum and readouts as JSON at the end\n"
           "  --list-parameters[=text|json]\n"
           "                      print every parameter (id, name, unit, range, step, default,\n"
           "                      choices) and exit; text is one tab-separated line each\n"
           "  --list-presets      print the preset list with the numbers MIDI program changes\n"
           "                      select (factory 0..6, then user presets) and exit\n"
           "  --preset-dir DIR    the user preset folder for --list-presets and --midi\n"
           "                      (default: the editor's, ~/.config/Tubolix/Presets)\n"
           "  --version           print the version and exit\n"
           "  --help              show this text\n";
}
} // namespace tubolix::render
