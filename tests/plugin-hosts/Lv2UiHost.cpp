// A small LV2 host built the way real hosts are, on lilv (discovery, instance, presets, state) and
// suil (the UI), that checks what the plug-in's UI writes to the host's control ports:
//   tubolix-lv2-ui-host PLUGIN_URI
// A plug-in may not write its own input ports, so when a parameter changes inside the plug-in (a
// MIDI program change, a restored state) its UI tells the host through the write function on its
// idle call, and a host's controls follow. Each case makes one such change and checks that the UI
// wrote every parameter that changed, with the value the plug-in then holds (read back from its
// saved state), and none that did not.
// The plug-in runs on an audio thread of its own at about real-time pace; the main thread idles the
// UI about sixty times a second and is then the plug-in's message thread, as in jalv. LV2_PATH must
// find the bundle and DISPLAY an X server.
// Exit status 0 when every check passed, 1 when one failed, 2 when the host could not be set up.
#include <X11/Xlib.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <suil/suil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kSampleRate = 48000.0;
constexpr uint32_t kBlockSize = 512;
constexpr size_t kAtomBufferBytes = 64 * 1024;
// How long a change may take to reach the ports on a busy machine, and how long the UI is idled
// after that to catch a write that comes late or should not come at all.
constexpr auto kArrivalBound = 30s;
constexpr auto kAfterglow = 1500ms;
constexpr auto kIdlePeriod = 16ms;

struct SetupError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

std::string text (float value)
{
    char buffer[32];
    std::snprintf (buffer, sizeof buffer, "%.9g", (double) value);
    return buffer;
}

class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const std::scoped_lock lock (mutex);
        const auto [it, inserted] = ids.try_emplace (uri, (LV2_URID) uris.size() + 1);
        if (inserted)
            uris.push_back (it->first);
        return it->second;
    }

    const char* unmap (LV2_URID id)
    {
        const std::scoped_lock lock (mutex);
        return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
    }

    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle handle, const char* uri)
                              { return static_cast<UridMap*> (handle)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle handle, LV2_URID id)
                                  { return static_cast<UridMap*> (handle)->unmap (id); } };

private:
    std::mutex mutex;
    std::unordered_map<std::string, LV2_URID> ids;
    std::deque<std::string> uris;
};

// JUCE's MemoryBlock::toBase64Encoding: the byte count, a dot, then six bits a character from the
// lowest bit of the first byte on, in an alphabet of its own.
std::vector<unsigned char> decodeJuceBase64 (const std::string& encoded)
{
    static const std::string alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto dot = encoded.find ('.');
    if (dot == std::string::npos || dot == 0)
        throw SetupError ("the plug-in's state string has no byte count");
    std::vector<unsigned char> bytes (std::stoul (encoded.substr (0, dot)));
    size_t bit = 0;
    for (auto position = dot + 1; position < encoded.size() && encoded[position] != '\0'; ++position)
    {
        const auto digit = alphabet.find (encoded[position]);
        if (digit == std::string::npos)
            throw SetupError ("the plug-in's state string holds a character JUCE does not write");
        for (int index = 0; index < 6; ++index, ++bit)
            if (((digit >> index) & 1) != 0 && bit / 8 < bytes.size())
                bytes[bit / 8] |= (unsigned char) (1 << (bit % 8));
    }
    return bytes;
}

// The plain value of each parameter, by identifier, from the PARAM children of the root of the
// state document that copyXmlToBinary wrapped (a magic number, the text's length, the text). Only
// the root's own: the preset that plays keeps the values it set in PARAM elements of its own.
std::map<std::string, float> parameterValuesIn (const std::vector<unsigned char>& block)
{
    if (block.size() < 8)
        throw SetupError ("the plug-in's state block is too short");
    const auto length = (size_t) block[4] | (size_t) block[5] << 8 | (size_t) block[6] << 16 | (size_t) block[7] << 24;
    std::string document (block.begin() + 8, block.begin() + 8 + (long) std::min (length, block.size() - 8));
    document = document.c_str(); // up to a terminating zero

    // JUCE escapes '<' and '>' in attribute values, so every tag runs from '<' to the next '>'.
    static const std::regex tag (R"(<([/?!]?)([A-Za-z_][\w.-]*)?[^>]*?(/?)>)");
    static const std::regex id (R"(\bid="([^"]*)\")");
    static const std::regex value (R"(\bvalue="([^"]*)\")");
    std::map<std::string, float> values;
    int depth = 0;
    for (std::sregex_iterator it (document.begin(), document.end(), tag), end; it != end; ++it)
    {
        const auto& match = *it;
        if (match[1] == "?" || match[1] == "!")
            continue;
        if (match[1] == "/")
        {
            --depth;
            continue;
        }
        const auto text = match.str();
        std::smatch idMatch, valueMatch;
        if (depth == 1 && match[2] == "PARAM" && std::regex_search (text, idMatch, id)
            && std::regex_search (text, valueMatch, value))
            values[idMatch[1]] = (float) std::strtod (valueMatch[1].str().c_str(), nullptr);
        if (match[3] != "/")
            ++depth;
    }
    if (values.empty())
        throw SetupError ("the plug-in's state holds no parameter values");
    return values;
}

struct PortWrite
{
    uint32_t port;
    uint32_t size;
    uint32_t protocol;
    float value;
};

class Nodes
{
public:
    explicit Nodes (LilvWorld* worldIn)
        : world (worldIn)
    {
    }
    ~Nodes()
    {
        for (auto* node : nodes)
            lilv_node_free (node);
    }

    const LilvNode* operator() (const char* uri)
    {
        nodes.push_back (lilv_new_uri (world, uri));
        return nodes.back();
    }

private:
    LilvWorld* world;
    std::vector<LilvNode*> nodes;
};

class Host
{
public:
    explicit Host (const char* pluginUri)
    {
        try
        {
            lilv_world_load_all (world);
            pluginNode = lilv_new_uri (world, pluginUri);
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginNode);
            if (plugin == nullptr)
                throw SetupError (std::string ("no plug-in ") + pluginUri + " in LV2_PATH");
            this->pluginUri = pluginUri;

            openWindow();
            instantiatePlugin();
            connectPorts();
            lilv_instance_activate (instance);
            activated = true;
            audioThread = std::thread ([this] { runAudio(); });
            instantiateUi();
        }
        catch (...)
        {
            release();
            throw;
        }
    }

    ~Host() { release(); }

    Host (const Host&) = delete;
    Host& operator= (const Host&) = delete;

    // Idles the UI until `done` holds or the bound passes; tells which.
    bool idleUntil (const std::function<bool()>& done, Clock::duration bound)
    {
        const auto deadline = Clock::now() + bound;
        for (;;)
        {
            idle();
            if (done())
                return true;
            if (Clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for (kIdlePeriod);
        }
    }

    // Idles the UI for at least `duration` and until the plug-in has run `blocks` more blocks.
    void idleFor (Clock::duration duration, uint64_t blocks)
    {
        const auto deadline = Clock::now() + duration;
        const auto lastBlock = blocksRun.load() + blocks;
        idleUntil ([&] { return Clock::now() >= deadline && blocksRun.load() >= lastBlock; }, duration + kArrivalBound);
    }

    // What each parameter holds now, from the plug-in's own state.
    std::map<std::string, float> heldValues()
    {
        struct Capture
        {
            LV2_URID stringType;
            std::string text;
        } capture { urids.map (LV2_ATOM__String), {} };

        const auto store = [] (LV2_State_Handle handle, uint32_t, const void* value, size_t size, uint32_t type,
                               uint32_t) -> LV2_State_Status
        {
            auto& into = *static_cast<Capture*> (handle);
            if (type == into.stringType)
                into.text.assign (static_cast<const char*> (value), strnlen (static_cast<const char*> (value), size));
            return LV2_STATE_SUCCESS;
        };
        {
            const std::scoped_lock lock (runLock);
            stateInterface->save (lilv_instance_get_handle (instance), store, &capture,
                                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, pluginFeatures.data());
        }
        if (capture.text.empty())
            throw SetupError ("the plug-in saved no state string");
        return parameterValuesIn (decodeJuceBase64 (capture.text));
    }

    // The port values a factory preset lists, or nothing when the plug-in has no such preset.
    std::optional<std::map<std::string, float>> presetPortValues (int program)
    {
        const auto presetUri = pluginUri + ":preset" + std::to_string (program + 1);
        Nodes node (world);
        auto* presets = lilv_plugin_get_related (plugin, node (LV2_PRESETS__Preset));
        const bool listed = presets != nullptr && lilv_nodes_contains (presets, node (presetUri.c_str()));
        lilv_nodes_free (presets);
        if (! listed)
            return std::nullopt;

        lilv_world_load_resource (world, node (presetUri.c_str()));
        auto* state = lilv_state_new_from_world (world, &urids.mapFeature, node (presetUri.c_str()));
        if (state == nullptr)
            throw SetupError ("lilv cannot read the preset " + presetUri);

        struct Emitted
        {
            UridMap& urids;
            std::map<std::string, float> values;
            std::string unreadable;
        } emitted { urids, {}, {} };
        lilv_state_emit_port_values (
            state,
            [] (const char* symbol, void* data, const void* value, uint32_t size, uint32_t type)
            {
                auto& into = *static_cast<Emitted*> (data);
                const auto* typeUri = into.urids.unmap (type);
                if (typeUri != nullptr && std::strcmp (typeUri, LV2_ATOM__Float) == 0 && size == sizeof (float))
                    into.values[symbol] = *static_cast<const float*> (value);
                else if (typeUri != nullptr && std::strcmp (typeUri, LV2_ATOM__Double) == 0 && size == sizeof (double))
                    into.values[symbol] = (float) *static_cast<const double*> (value);
                else if (typeUri != nullptr && std::strcmp (typeUri, LV2_ATOM__Int) == 0 && size == sizeof (int32_t))
                    into.values[symbol] = (float) *static_cast<const int32_t*> (value);
                else
                    into.unreadable = symbol;
            },
            &emitted);
        lilv_state_free (state);
        if (! emitted.unreadable.empty())
            throw SetupError ("the preset's value of " + emitted.unreadable + " is of an unexpected type");
        return emitted.values;
    }

    std::string presetLabel (int program)
    {
        Nodes node (world);
        const auto presetUri = pluginUri + ":preset" + std::to_string (program + 1);
        auto* label = lilv_world_get (world, node (presetUri.c_str()), node (LILV_NS_RDFS "label"), nullptr);
        std::string result = label != nullptr ? lilv_node_as_string (label) : "?";
        lilv_node_free (label);
        return result;
    }

    // A MIDI program change in the next block's atom input: a change inside the plug-in.
    void sendProgramChange (int program) { pendingProgram = program; }

    // Sets control ports as a host does when its user moves a control.
    void setPorts (const std::map<std::string, float>& values)
    {
        for (const auto& [symbol, value] : values)
            hostValues[portIndex (symbol)] = value;
    }

    // The plug-in's state as a host saves it (lilv, with the port values).
    LilvState* saveState()
    {
        const std::scoped_lock lock (runLock);
        return lilv_state_new_from_instance (
            plugin, instance, &urids.mapFeature, nullptr, nullptr, nullptr, nullptr,
            [] (const char* symbol, void* data, uint32_t* size, uint32_t* type) -> const void*
            {
                auto& host = *static_cast<Host*> (data);
                const auto it = host.portsBySymbol.find (symbol);
                if (it == host.portsBySymbol.end())
                    return nullptr;
                *size = sizeof (float);
                *type = host.urids.map (LV2_ATOM__Float);
                return &host.controls[it->second];
            },
            this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, pluginFeatures.data());
    }

    // Restores the plug-in's own state but leaves the ports as they are: the ports then hold other
    // values than the plug-in, which only the UI's writes can tell the host.
    void restoreStateLeavingPorts (const LilvState* state)
    {
        const std::scoped_lock lock (runLock);
        lilv_state_restore (state, instance, nullptr, nullptr, 0, pluginFeatures.data());
    }

    uint32_t portIndex (const std::string& symbol) const
    {
        const auto it = portsBySymbol.find (symbol);
        if (it == portsBySymbol.end())
            throw SetupError ("the plug-in has no port " + symbol);
        return it->second;
    }

    std::string symbolOf (uint32_t port) const { return port < portSymbols.size() ? portSymbols[port] : "no port"; }
    bool isParameterPort (uint32_t port) const { return parameterPorts.count (port) != 0; }
    const std::set<uint32_t>& parameters() const { return parameterPorts; }

    std::vector<PortWrite> writes;

private:
    void release()
    {
        quit = true;
        if (audioThread.joinable())
            audioThread.join();
        if (ui != nullptr)
            suil_instance_free (ui);
        if (suilHost != nullptr)
            suil_host_free (suilHost);
        if (activated)
            lilv_instance_deactivate (instance);
        if (instance != nullptr)
            lilv_instance_free (instance);
        if (display != nullptr)
        {
            XDestroyWindow (display, parentWindow);
            XCloseDisplay (display);
        }
        lilv_node_free (pluginNode);
        lilv_world_free (world);
    }

    // Before the plug-in: a desktop's window manager and a host's toolkit have interned the window
    // manager's atoms long before, and JUCE, which only looks them up when its first instance comes,
    // would otherwise read and set window properties of atom 0 on a server without a window manager.
    void openWindow()
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            throw SetupError ("cannot open the X display");
        for (const auto* name :
             { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
               "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, name, False);
        parentWindow = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1024, 768, 0, 0, 0);
        XMapWindow (display, parentWindow);
        XSync (display, False);
    }

    void instantiatePlugin()
    {
        Nodes node (world);
        maxBlockLength = (int32_t) kBlockSize;
        sequenceSize = (int32_t) kAtomBufferBytes;
        const auto intType = urids.map (LV2_ATOM__Int);
        options = {
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType,
              &maxBlockLength },
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType,
              &minBlockLength },
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), intType,
              &sequenceSize },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        featureStorage = {
            { LV2_URID__map, &urids.mapFeature },
            { LV2_URID__unmap, &urids.unmapFeature },
            { LV2_OPTIONS__options, options.data() },
            { LV2_BUF_SIZE__boundedBlockLength, nullptr },
        };
        for (auto& feature : featureStorage)
            pluginFeatures.push_back (&feature);
        pluginFeatures.push_back (nullptr);

        // A host refuses a plug-in that requires what it does not provide.
        auto* required = lilv_plugin_get_required_features (plugin);
        LILV_FOREACH (nodes, it, required)
        {
            const auto* uri = lilv_node_as_uri (lilv_nodes_get (required, it));
            bool provided = false;
            for (const auto& feature : featureStorage)
                provided = provided || std::strcmp (feature.URI, uri) == 0;
            if (! provided)
            {
                lilv_nodes_free (required);
                throw SetupError (std::string ("the plug-in requires the feature ") + uri
                                  + ", which this host does not provide");
            }
        }
        lilv_nodes_free (required);

        instance = lilv_plugin_instantiate (plugin, kSampleRate, pluginFeatures.data());
        if (instance == nullptr)
            throw SetupError ("lilv could not instantiate the plug-in");
        stateInterface =
            static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        if (stateInterface == nullptr)
            throw SetupError ("the plug-in has no state interface");
    }

    void connectPorts()
    {
        Nodes node (world);
        const auto* audioClass = node (LV2_CORE__AudioPort);
        const auto* controlClass = node (LV2_CORE__ControlPort);
        const auto* atomClass = node (LV2_ATOM__AtomPort);
        const auto* inputClass = node (LV2_CORE__InputPort);
        const auto* designation = node (LV2_CORE__designation);

        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        std::vector<float> defaults (numPorts, NAN);
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
        controls.assign (numPorts, 0.0f);
        hostValues = std::vector<std::atomic<float>> (numPorts);
        audioBuffers.resize (numPorts);
        portSymbols.resize (numPorts);

        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, index);
            portSymbols[index] = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
            portsBySymbol[portSymbols[index]] = index;
            const bool isInput = lilv_port_is_a (plugin, port, inputClass);

            if (lilv_port_is_a (plugin, port, audioClass))
            {
                audioBuffers[index].assign (kBlockSize, 0.0f);
                lilv_instance_connect_port (instance, index, audioBuffers[index].data());
            }
            else if (lilv_port_is_a (plugin, port, controlClass))
            {
                controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
                hostValues[index] = controls[index];
                lilv_instance_connect_port (instance, index, &controls[index]);

                // A parameter's port is a control input that no designation makes a fixed one
                // (enabled, free-wheeling).
                auto* designated = lilv_port_get (plugin, port, designation);
                if (isInput && designated == nullptr)
                    parameterPorts.insert (index);
                lilv_node_free (designated);
                if (isInput)
                    controlInputs.push_back (index);
            }
            else if (lilv_port_is_a (plugin, port, atomClass))
            {
                auto& buffer = isInput ? atomInput : atomOutput;
                buffer.assign (kAtomBufferBytes / sizeof (uint64_t), 0);
                lilv_instance_connect_port (instance, index, buffer.data());
            }
            else if (! lilv_port_has_property (plugin, port, node (LV2_CORE__connectionOptional)))
            {
                throw SetupError ("the plug-in's port " + portSymbols[index] + " is of a kind this host lacks");
            }
        }
        if (atomInput.empty())
            throw SetupError ("the plug-in has no atom input for MIDI");
        if (parameterPorts.empty())
            throw SetupError ("the plug-in has no parameter ports");
    }

    void instantiateUi()
    {
        Nodes node (world);
        const auto* x11Type = node (LV2_UI__X11UI);
        auto* uis = lilv_plugin_get_uis (plugin);
        const LilvUI* chosen = nullptr;
        const LilvNode* uiType = nullptr;
        LILV_FOREACH (uis, it, uis)
        {
            const auto* candidate = lilv_uis_get (uis, it);
            if (lilv_ui_is_supported (candidate, suil_ui_supported, x11Type, &uiType) != 0)
            {
                chosen = candidate;
                break;
            }
        }
        if (chosen == nullptr)
        {
            lilv_uis_free (uis);
            throw SetupError ("the plug-in has no UI that suil can embed in an X11 window");
        }

        resizeFeature = { this, [] (LV2UI_Feature_Handle handle, int width, int height)
                          {
                              auto& host = *static_cast<Host*> (handle);
                              XResizeWindow (host.display, host.parentWindow, (unsigned) width, (unsigned) height);
                              XFlush (host.display);
                              return 0;
                          } };
        uiFeatureStorage = {
            { LV2_URID__map, &urids.mapFeature },
            { LV2_URID__unmap, &urids.unmapFeature },
            { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance) },
            { LV2_UI__parent, reinterpret_cast<void*> (parentWindow) },
            { LV2_UI__resize, &resizeFeature },
            { LV2_UI__idleInterface, nullptr },
            { LV2_OPTIONS__options, options.data() },
        };
        for (auto& feature : uiFeatureStorage)
            uiFeatures.push_back (&feature);
        uiFeatures.push_back (nullptr);

        suilHost = suil_host_new (
            [] (SuilController controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
            { static_cast<Host*> (controller)->receiveWrite (port, size, protocol, buffer); },
            nullptr, nullptr, nullptr);

        char* bundlePath = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (chosen)), nullptr);
        char* binaryPath = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (chosen)), nullptr);
        ui = suil_instance_new (suilHost, this, LV2_UI__X11UI, pluginUri.c_str(),
                                lilv_node_as_uri (lilv_ui_get_uri (chosen)), lilv_node_as_uri (uiType), bundlePath,
                                binaryPath, uiFeatures.data());
        lilv_free (bundlePath);
        lilv_free (binaryPath);
        lilv_uis_free (uis);
        if (ui == nullptr)
            throw SetupError ("suil could not instantiate the plug-in's UI");

        idleInterface =
            static_cast<const LV2UI_Idle_Interface*> (suil_instance_extension_data (ui, LV2_UI__idleInterface));
        if (idleInterface == nullptr)
            throw SetupError ("the plug-in's UI has no idle interface");
    }

    void idle()
    {
        if (idleInterface->idle (suil_instance_get_handle (ui)) != 0)
            throw SetupError ("the plug-in's UI closed itself");
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
        }
    }

    // As a host does: the port takes the value the UI wrote, for the plug-in's next block.
    void receiveWrite (uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
    {
        float value = NAN;
        if (protocol == 0 && size == sizeof (float))
            std::memcpy (&value, buffer, sizeof value);
        writes.push_back ({ port, size, protocol, value });
        if (protocol == 0 && size == sizeof (float) && port < hostValues.size())
            hostValues[port] = value;
    }

    void runAudio()
    {
        const auto period = std::chrono::duration_cast<Clock::duration> (
            std::chrono::duration<double> ((double) kBlockSize / kSampleRate));
        const auto midiEventType = urids.map (LV2_MIDI__MidiEvent);
        const auto sequenceType = urids.map (LV2_ATOM__Sequence);
        auto next = Clock::now();
        while (! quit)
        {
            {
                const std::scoped_lock lock (runLock);
                for (const auto port : controlInputs)
                    controls[port] = hostValues[port];
                prepareInput (sequenceType, midiEventType);
                auto* output = reinterpret_cast<LV2_Atom*> (atomOutput.data());
                output->type = 0;
                output->size = (uint32_t) (kAtomBufferBytes - sizeof (LV2_Atom));
                lilv_instance_run (instance, kBlockSize);
                ++blocksRun;
            }
            next += period;
            const auto now = Clock::now();
            if (now > next + 10 * period)
                next = now; // fell far behind (a loaded machine): no burst to catch up
            std::this_thread::sleep_until (next);
        }
    }

    void prepareInput (LV2_URID sequenceType, LV2_URID midiEventType)
    {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (atomInput.data());
        sequence->atom.type = sequenceType;
        sequence->atom.size = sizeof (LV2_Atom_Sequence_Body);
        sequence->body = { 0, 0 };
        if (const auto program = pendingProgram.exchange (-1); program >= 0)
        {
            auto* event = reinterpret_cast<LV2_Atom_Event*> (sequence + 1);
            event->time.frames = 0;
            event->body = { 2, midiEventType };
            auto* bytes = reinterpret_cast<uint8_t*> (event + 1);
            bytes[0] = 0xc0;
            bytes[1] = (uint8_t) program;
            sequence->atom.size += (uint32_t) lv2_atom_pad_size (sizeof (LV2_Atom_Event) + 2);
        }
    }

    LilvWorld* world = lilv_world_new();
    LilvNode* pluginNode = nullptr;
    const LilvPlugin* plugin = nullptr;
    std::string pluginUri;
    UridMap urids;

    int32_t maxBlockLength = 0, minBlockLength = 0, sequenceSize = 0;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureStorage, uiFeatureStorage;
    std::vector<const LV2_Feature*> pluginFeatures, uiFeatures;
    LV2UI_Resize resizeFeature {};

    LilvInstance* instance = nullptr;
    bool activated = false;
    const LV2_State_Interface* stateInterface = nullptr;

    std::vector<std::string> portSymbols;
    std::map<std::string, uint32_t> portsBySymbol;
    std::set<uint32_t> parameterPorts;
    std::vector<uint32_t> controlInputs;
    std::vector<float> controls;
    // What the host holds for each control port; the audio thread hands it to the plug-in.
    std::vector<std::atomic<float>> hostValues;
    std::vector<std::vector<float>> audioBuffers;
    std::vector<uint64_t> atomInput, atomOutput;

    std::mutex runLock; // the state interface is never called during run()
    std::thread audioThread;
    std::atomic<bool> quit { false };
    std::atomic<int> pendingProgram { -1 };
    std::atomic<uint64_t> blocksRun { 0 };

    Display* display = nullptr;
    Window parentWindow = 0;
    SuilHost* suilHost = nullptr;
    SuilInstance* ui = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
};

//==============================================================================
struct Case
{
    const char* description;
    // The parameter values, by port symbol, that the change sets inside the plug-in; the others
    // keep theirs.
    std::function<std::map<std::string, float> (Host&)> prepare;
    std::function<void (Host&)> change;
};

class Checks
{
public:
    void fail (const std::string& scope, const std::string& message)
    {
        std::printf ("FAILED: %s: %s\n", scope.c_str(), message.c_str());
        ++failures;
    }

    int failures = 0;
};

// Makes the change, waits for the ports it moves, and checks what the UI wrote against what the
// plug-in holds before and after.
void runCase (Host& host, const Case& testCase, Checks& checks)
{
    const std::string scope = testCase.description;
    const auto failuresBefore = checks.failures;
    const auto sets = testCase.prepare (host);

    const auto before = host.heldValues();
    for (const auto port : host.parameters())
        if (before.count (host.symbolOf (port)) == 0)
            throw SetupError ("the port " + host.symbolOf (port) + " names no parameter of the plug-in's state");
    for (const auto& [symbol, value] : sets)
        host.portIndex (symbol); // names a port

    host.writes.clear();
    testCase.change (host);

    const auto lastWritten = [&host]
    {
        std::map<uint32_t, float> last;
        for (const auto& write : host.writes)
            last[write.port] = write.value;
        return last;
    };
    // The ports whose value the change moves, each written with its new value.
    const auto allArrived = [&]
    {
        const auto last = lastWritten();
        for (const auto& [symbol, value] : sets)
        {
            const auto it = last.find (host.portIndex (symbol));
            if (before.at (symbol) != value && (it == last.end() || it->second != value))
                return false;
        }
        return true;
    };
    if (! host.idleUntil (allArrived, kArrivalBound))
        checks.fail (scope, "after " + std::to_string (std::chrono::seconds (kArrivalBound).count())
                                + " s of idle calls the UI had not written every port the change moved");
    host.idleFor (kAfterglow, 100);

    const auto after = host.heldValues();
    const auto last = lastWritten();

    for (const auto& [symbol, value] : sets)
    {
        const auto written = last.find (host.portIndex (symbol));
        if (written != last.end() && written->second != value)
            checks.fail (scope, "the UI last wrote " + text (written->second) + " to port " + symbol
                                    + ", the change sets " + text (value));
        if (after.at (symbol) != value)
            checks.fail (scope, "the plug-in holds " + symbol + " = " + text (after.at (symbol)) + ", the change sets "
                                    + text (value) + " (the change did not happen, or a port's new value undid it)");
    }

    for (const auto port : host.parameters())
    {
        const auto& symbol = host.symbolOf (port);
        const auto was = before.at (symbol), is = after.at (symbol);
        const auto written = last.find (port);
        if (was != is && sets.count (symbol) == 0)
            checks.fail (scope, symbol + " changed from " + text (was) + " to " + text (is)
                                    + " though the change does not set it");
        if (was != is && written == last.end())
            checks.fail (scope, "the UI never wrote port " + std::to_string (port) + " (" + symbol
                                    + "), which changed inside the plug-in from " + text (was) + " to " + text (is));
        else if (written != last.end() && written->second != is)
            checks.fail (scope, "the UI last wrote " + text (written->second) + " to port " + std::to_string (port)
                                    + " (" + symbol + "), the plug-in holds " + text (is));
        else if (written != last.end() && was == is && sets.count (symbol) == 0)
            checks.fail (scope,
                         "the UI wrote port " + std::to_string (port) + " (" + symbol + "), which did not change");
    }
    std::set<uint32_t> reported;
    for (const auto& write : host.writes)
    {
        if (! reported.insert (write.port).second)
            continue;
        if (! host.isParameterPort (write.port))
            checks.fail (scope, "the UI wrote port " + std::to_string (write.port) + ", which is no parameter's port");
        else if (write.protocol != 0 || write.size != sizeof (float))
            checks.fail (scope, "the UI wrote port " + host.symbolOf (write.port) + " with protocol "
                                    + std::to_string (write.protocol) + " and " + std::to_string (write.size)
                                    + " bytes, not one float");
    }

    if (checks.failures == failuresBefore)
    {
        std::string summary;
        for (const auto& [port, value] : last)
            summary += " " + host.symbolOf (port) + "=" + text (value);
        std::printf ("ok: %s; the UI wrote%s\n", scope.c_str(), summary.empty() ? " nothing" : summary.c_str());
    }
}

std::map<std::string, float> programSets (Host& host, int program)
{
    if (auto values = host.presetPortValues (program))
    {
        if (values->empty())
            throw SetupError ("the factory preset for program " + std::to_string (program) + " lists no port values");
        std::printf ("program %d is the factory preset \"%s\"\n", program, host.presetLabel (program).c_str());
        return *values;
    }
    throw SetupError ("the plug-in has no factory preset for program " + std::to_string (program));
}

// Port values set through the ports and saved with the state, then other values set through the
// ports before the state is restored: treble is the same in both, so restoring it moves nothing.
struct SavedAndLater
{
    const char* symbol;
    float saved;
    float later;
};
constexpr SavedAndLater kStatePorts[] {
    { "preamp_gain", 2.0f, 7.0f },  { "input_trim", 4.5f, -3.0f }, { "mod_beef", 1.0f, 0.0f },
    { "oversampling", 2.0f, 0.0f }, { "treble", 1.5f, 1.5f },
};

// Sets ports and idles the UI until the plug-in holds their values (as its parameters quantise
// them), which it returns; the UI must write none of them back, as the host set them itself.
std::map<std::string, float> setPortsAndWait (Host& host, const std::map<std::string, float>& values, Checks& checks,
                                              const char* scope)
{
    host.writes.clear();
    host.setPorts (values);
    std::map<std::string, float> held;
    const auto taken = [&]
    {
        held = host.heldValues();
        for (const auto& [symbol, value] : values)
            if (std::abs (held.at (symbol) - value) > 1.0e-4f * std::max (1.0f, std::abs (value)))
                return false;
        return true;
    };
    if (! host.idleUntil (taken, kArrivalBound))
    {
        std::string differing;
        for (const auto& [symbol, value] : values)
            differing += " " + symbol + "=" + text (held.at (symbol)) + " (port " + text (value) + ")";
        throw SetupError ("the plug-in did not take the values set through its ports:" + differing);
    }
    host.idleFor (kAfterglow, 100);
    std::map<uint32_t, float> writtenBack;
    for (const auto& write : host.writes)
        writtenBack[write.port] = write.value;
    for (const auto& [port, value] : writtenBack)
        checks.fail (scope, "the UI wrote back port " + host.symbolOf (port) + " = " + text (value)
                                + " after the host set its ports");

    std::map<std::string, float> result;
    for (const auto& [symbol, value] : values)
        result[symbol] = held.at (symbol);
    return result;
}

int run (const char* pluginUri)
{
    Host host (pluginUri);
    Checks checks;

    // Nothing has changed inside the plug-in yet, so the UI, while its page loads and after, has
    // nothing to write.
    host.idleFor (3s, 100);
    std::map<uint32_t, float> writtenAtRest;
    for (const auto& write : host.writes)
        writtenAtRest[write.port] = write.value;
    for (const auto& [port, value] : writtenAtRest)
        checks.fail ("the UI at rest", "it wrote port " + std::to_string (port) + " (" + host.symbolOf (port)
                                           + ") = " + text (value) + " though nothing changed");

    LilvState* savedState = nullptr;
    const Case cases[] {
        { "a MIDI program change selects a factory preset", [] (Host& host) { return programSets (host, 3); },
          [] (Host& host) { host.sendProgramChange (3); } },
        { "a MIDI program change selects one that moves the input destination and a mod as well",
          [] (Host& host) { return programSets (host, 6); }, [] (Host& host) { host.sendProgramChange (6); } },
        { "a MIDI program change beyond the preset list changes nothing",
          [] (Host& host)
          {
              if (host.presetPortValues (100).has_value())
                  throw SetupError ("the plug-in has a preset for program 100");
              return std::map<std::string, float> {};
          },
          [] (Host& host) { host.sendProgramChange (100); } },
        { "restoring a state saved with other values",
          [&] (Host& host)
          {
              std::map<std::string, float> saved, later;
              for (const auto& port : kStatePorts)
              {
                  saved[port.symbol] = port.saved;
                  later[port.symbol] = port.later;
              }
              const auto held = setPortsAndWait (host, saved, checks, "the ports set before saving");
              savedState = host.saveState();
              if (savedState == nullptr)
                  throw SetupError ("lilv could not save the plug-in's state");
              setPortsAndWait (host, later, checks, "the ports set after saving");
              return held;
          },
          [&] (Host& host) { host.restoreStateLeavingPorts (savedState); } },
    };

    for (const auto& testCase : cases)
        runCase (host, testCase, checks);
    lilv_state_free (savedState);

    std::printf ("%d check(s) failed\n", checks.failures);
    return checks.failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s PLUGIN_URI\n", argv[0]);
        return 2;
    }
    XInitThreads();
    std::setvbuf (stdout, nullptr, _IOLBF, 0);
    try
    {
        return run (argv[1]);
    }
    catch (const SetupError& error)
    {
        std::printf ("host setup failed: %s\n", error.what());
        return 2;
    }
}
