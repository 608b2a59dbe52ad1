#include "state/StateDocument.h"

#include "parameters/ParameterTable.h"
#include "state/DocumentValues.h"
#include "state/FileChecks.h"
#include "state/XmlSafety.h"

#include "TubolixVersion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tubolix
{
namespace
{
constexpr auto kTunerTag = "Tuner";
constexpr auto kMidiBindingsTag = "MidiBindings";
constexpr auto kBindingTag = "Binding";
constexpr auto kPresetVersion = "1.0";
// Preset files name the release that wrote them; readers never look at it.
constexpr auto kPluginVersion = kVersionString;
constexpr juce::uint32 kStateBlockMagic = 0x21324356; // copyXmlToBinary's own
constexpr int kStateBlockHeaderSize = 8;

bool isNamed (const juce::XmlElement& element, const char* tag)
{
    return element.getTagName() == tag; // XML names are case-sensitive
}

// The response file's bytes an "IRLoader" carries, or nothing when it carries none or more than a
// cabinet ever keeps.
std::optional<juce::MemoryBlock> carriedCopyOf (const juce::XmlElement& irLoader)
{
    const auto text = irLoader.getStringAttribute ("fileData");
    constexpr auto longestText = 4 * ((CabinetImpulseResponse::kMaximumCopySize + 2) / 3);
    if (text.isEmpty() || (size_t) text.length() > longestText)
        return {};

    juce::MemoryOutputStream bytes;
    if (! juce::Base64::convertFromBase64 (bytes, text) || bytes.getDataSize() == 0
        || bytes.getDataSize() > CabinetImpulseResponse::kMaximumCopySize)
        return {};
    return bytes.getMemoryBlock();
}

// The document inside a saved-state block, or nothing when the block is refused.
std::unique_ptr<juce::XmlElement> unwrapStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= kStateBlockHeaderSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kStateBlockMagic)
        return {};
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};

    // The text ends at its length, the block's end or a zero byte, whichever comes first. Text
    // that is not UTF-8 or that the parser could not safely take is refused before parsing.
    const auto* text = bytes + kStateBlockHeaderSize;
    const auto available = (size_t) juce::jmin (sizeInBytes - kStateBlockHeaderSize, length);
    const auto textLength = (size_t) (std::find (text, text + available, '\0') - text);
    if (textLength == 0 || ! isSafeToParse (text, textLength))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, (int) textLength));
}
} // namespace

StateDocument::StateDocument (juce::AudioProcessorValueTreeState& parametersToUse, RoutingMatrix& routingToUse,
                              CabinetImpulseResponse& cabinetToUse, TunerSettings& tunerToUse,
                              CurrentPreset& currentPresetToUse, MidiBindings& midiBindingsToUse)
    : parameters (parametersToUse)
    , routing (routingToUse)
    , cabinet (cabinetToUse)
    , tuner (tunerToUse)
    , currentPreset (currentPresetToUse)
    , midiBindings (midiBindingsToUse)
{
}

//==============================================================================
void StateDocument::writeState (juce::MemoryBlock& destination)
{
    auto document = createDocument();
    appendImpulseResponse (*document);
    appendTuner (*document);
    currentPreset.writeTo (*document);
    appendMidiBindings (*document);
    juce::AudioProcessor::copyXmlToBinary (*document, destination);
}

juce::String StateDocument::createPresetText()
{
    auto document = createDocument();
    document->setAttribute ("presetVersion", kPresetVersion);
    document->setAttribute ("pluginVersion", kPluginVersion);
    return document->toString();
}

std::unique_ptr<juce::XmlElement> StateDocument::createDocument()
{
    // copyState takes the tree's lock and flushes the current parameter values into the tree.
    auto document = parameters.copyState().createXml();
    if (document == nullptr)
        document = std::make_unique<juce::XmlElement> (parameters.state.getType());
    appendRouting (*document);
    return document;
}

void StateDocument::appendRouting (juce::XmlElement& root) const
{
    auto* routingElement = root.createNewChildElement (kRoutingTag);
    for (int source = 0; source < kNumNodes; ++source)
    {
        for (int destination = 0; destination < kNumNodes; ++destination)
        {
            if (! routing.isConnected (source, destination))
                continue;
            auto* connection = routingElement->createNewChildElement (kConnectionTag);
            connection->setAttribute ("src", source);
            connection->setAttribute ("dst", destination);
            connection->setAttribute ("enabled", 1);
        }
    }
    routingElement->setAttribute ("isValid", routing.isValid() ? 1 : 0);
    routingElement->setAttribute ("hasFeedback", routing.hasFeedback() ? 1 : 0);
}

void StateDocument::appendImpulseResponse (juce::XmlElement& root) const
{
    const auto status = cabinet.getStatus();
    if (! status.isLoaded())
        return;

    // The built-in response keeps an empty path: a reader that knows nothing of the marker takes
    // that as "keep the response you have", which on a fresh instance is the built-in one.
    auto* irLoader = root.createNewChildElement (kIRLoaderTag);
    irLoader->setAttribute ("filePath", status.filePath);
    irLoader->setAttribute ("fileName", status.fileName);
    if (status.source == CabinetStatus::Source::builtIn)
        irLoader->setAttribute ("builtIn", 1);
    else if (status.fileCopy != nullptr)
        irLoader->setAttribute ("fileData",
                                juce::Base64::toBase64 (status.fileCopy->getData(), status.fileCopy->getSize()));
}

void StateDocument::appendTuner (juce::XmlElement& root) const
{
    auto* tunerElement = root.createNewChildElement (kTunerTag);
    tunerElement->setAttribute ("referenceHz", (double) tuner.getReferenceHz());
    tunerElement->setAttribute ("muteWhileTuning", tuner.getMuteWhileTuning() ? 1 : 0);
}

void StateDocument::appendMidiBindings (juce::XmlElement& root) const
{
    // Without bindings the document stays exactly what earlier versions wrote.
    const auto bindings = midiBindings.list();
    if (bindings.empty())
        return;

    auto* bindingsElement = root.createNewChildElement (kMidiBindingsTag);
    for (const auto& binding : bindings)
    {
        auto* element = bindingsElement->createNewChildElement (kBindingTag);
        element->setAttribute ("cc", binding.controller);
        element->setAttribute ("parameter", Parameters::all[(size_t) binding.parameterIndex]->id);
    }
}

//==============================================================================
bool StateDocument::restoreState (const void* data, int sizeInBytes)
{
    const auto document = unwrapStateBlock (data, sizeInBytes);
    if (document == nullptr || document->getTagName() != parameters.state.getType().toString())
        return false;

    replaceParameters (*document);

    if (const auto* routingElement = firstChildNamed (*document, kRoutingTag))
        restoreRouting (*routingElement);
    else
        routing.replaceConnections ({}); // no cables, no feedback, valid

    restoreImpulseResponse (firstChildNamed (*document, kIRLoaderTag));
    restoreTuner (firstChildNamed (*document, kTunerTag));
    currentPreset.restoreFrom (firstChildNamed (*document, CurrentPreset::kStateTag));
    restoreMidiBindings (firstChildNamed (*document, kMidiBindingsTag));
    return true;
}

void StateDocument::replaceParameters (const juce::XmlElement& document)
{
    // The routing, the impulse response, the tuner, the preset's name and the bindings never enter
    // the parameter tree.
    juce::XmlElement treeDocument (document);
    for (auto* child = treeDocument.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (isNamed (*child, kRoutingTag) || isNamed (*child, kIRLoaderTag) || isNamed (*child, kTunerTag)
            || isNamed (*child, CurrentPreset::kStateTag) || isNamed (*child, kMidiBindingsTag))
            treeDocument.removeChildElement (child, true);
        child = next;
    }

    auto tree = juce::ValueTree::fromXml (treeDocument);

    // A value that is not a finite number never reaches the audio path: that parameter keeps its
    // current value. Every value goes in as the number read here, so no other reader parses the
    // text. (The tree sets every child whose "id" names a parameter, whatever its type.)
    for (auto child : tree)
    {
        const auto* current = parameters.getRawParameterValue (child.getProperty ("id").toString());
        if (current == nullptr || ! child.hasProperty ("value"))
            continue;
        const auto number = parameterValueIn (child.getProperty ("value").toString());
        child.setProperty ("value", number.has_value() ? *number : (double) current->load(), nullptr);
    }

    parameters.replaceState (tree);
}

void StateDocument::restoreRouting (const juce::XmlElement& routingElement)
{
    routing.replaceConnections (cablesIn (routingElement));
}

void StateDocument::restoreImpulseResponse (const juce::XmlElement* irLoader)
{
    if (irLoader == nullptr)
    {
        cabinet.clearImpulseResponse();
        return;
    }

    if (readInteger (*irLoader, "builtIn", 0) != 0)
    {
        if (cabinet.getStatus().source != CabinetStatus::Source::builtIn && ! cabinet.loadDefaultImpulseResponse())
            cabinet.clearImpulseResponse();
        return;
    }

    const auto path = irLoader->getStringAttribute ("filePath");
    if (path.isEmpty())
        return; // keeps whatever response is loaded

    // Only an absolute path to a playable file names a response; when it does not (the session
    // moved to another machine, the file was renamed), the copy the state carries stands in.
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    if (cabinet.loadImpulseResponseFile (file))
        return;

    const auto copy = carriedCopyOf (*irLoader);
    auto name = irLoader->getStringAttribute ("fileName");
    if (name.isEmpty())
        name = path.fromLastOccurrenceOf ("/", false, false);
    if (! copy.has_value() || ! cabinet.loadImpulseResponseCopy (*copy, name, path))
        cabinet.clearImpulseResponse();
}

// A state from before the tuner, or without its element, tunes to 440 Hz and does not mute. A value
// that is not a number keeps the setting; one outside the range is held inside it.
void StateDocument::restoreTuner (const juce::XmlElement* tunerElement)
{
    if (tunerElement == nullptr)
    {
        tuner.reset();
        return;
    }

    if (const auto reference = parameterValueIn (tunerElement->getStringAttribute ("referenceHz")))
        tuner.setReferenceHz ((float) *reference);
    tuner.setMuteWhileTuning (readInteger (*tunerElement, "muteWhileTuning", 0) != 0);
}

void StateDocument::restoreMidiBindings (const juce::XmlElement* bindingsElement)
{
    std::vector<MidiBindings::Binding> bindings;
    if (bindingsElement != nullptr)
    {
        // A binding naming an unknown parameter or a controller that moves none is skipped.
        for (const auto* element : bindingsElement->getChildIterator())
        {
            if (! isNamed (*element, kBindingTag))
                continue;
            const auto controller = readInteger (*element, "cc", -1);
            const auto* spec = Parameters::find (element->getStringAttribute ("parameter").toStdString());
            if (spec == nullptr || ! MidiBindings::isLearnable (controller))
                continue;
            bindings.push_back ({ controller, Parameters::indexOf (*spec) });
        }
    }
    midiBindings.replace (bindings);
}
} // namespace tubolix
