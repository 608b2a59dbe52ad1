// A stand-in for the editor's side of JUCE's web bridge, installed before any page script runs.
// It speaks the page-side protocol of JUCE's frontend library: the initialisation data, relay
// events with their answers and echoes, native-function calls with their completions, and it
// records everything the page sends in window.__fakeNative.
(() => {
    const config = window.__fakeNativeConfig ?? {};

    const SLIDERS = {
        bass: { start: 0, end: 10, interval: 0.1, value: 5 },
        middle: { start: 0, end: 10, interval: 0.1, value: 5 },
        treble: { start: 0, end: 10, interval: 0.1, value: 5 },
        presence: { start: 0, end: 10, interval: 0.1, value: 5 },
        preamp_gain: { start: 0, end: 11, interval: 0.1, value: 5 },
        master_volume: { start: 0, end: 11, interval: 0.1, value: 3 },
        bias_adjust: { start: 0, end: 100, interval: 0.1, value: 50, label: "%" },
        // a choice parameter behind a slider relay: the relay's values are the indices
        variac_voltage: { start: 0, end: 4, interval: 1, value: 4 },
        input_trim: { start: -12, end: 12, interval: 0.1, value: 0, label: "dB" },
        output_trim: { start: -12, end: 12, interval: 0.1, value: 0, label: "dB" },
        // the bottom, -80, is "off"
        gate_threshold: { start: -80, end: -20, interval: 0.1, value: -80, label: "dB" },
        gate_release: { start: 10, end: 500, interval: 1, value: 100, label: "ms" },
    };
    const TOGGLES = {
        bypass: false, autogain: false, mod_plexi_mid: false, mod_beef: false, mod_tight_bass: false, spectrum_viz: true,
    };
    const COMBOS = {
        mod_gain_boost: { choices: ["Off", "Moderate", "Insane"], index: 0 },
        mod_input_warmth: { choices: ["Stock", "Classic", "Dark", "VeryDark"], index: 0 },
        oversampling: { choices: ["1x", "2x", "4x", "8x"], index: 0 },
    };
    const FUNCTIONS = [
        "requestWindowResize", "getWindowSize", "setWindowSize", "finalizeResize", "setRouting", "setInputDest",
        "loadPreset", "showSavePresetDialog", "showLoadPresetDialog", "getRoutingState", "getInputDest",
        "showLoadIRDialog", "clearIR", "loadDefaultIR", "getIRStatus",
        "listPresets", "loadPresetEntry", "getCurrentPreset", "savePreset", "savePresetAs", "renamePreset", "deletePreset",
        "startMidiLearn", "cancelMidiLearn", "clearMidiBinding", "getMidiBindings",
        "setTunerOpen", "setTunerReference", "setMuteWhileTuning", "getTunerSettings", "getTunerReading",
    ];
    const BUILT_IN_IR = { loaded: true, fileName: "4 x 12 Cabinet" };
    // hints and routing of the seven factory presets
    const PRESETS = [
        { routing: [], circuit: false, patchbay: false, inputDest: 0 },
        { routing: [], circuit: false, patchbay: false, inputDest: 0 },
        { routing: [], circuit: false, patchbay: false, inputDest: 0 },
        { routing: [], circuit: false, patchbay: false, inputDest: 0 },
        { routing: [[9, 5]], circuit: false, patchbay: false, inputDest: 0 },
        { routing: [[2, 5], [4, 7]], circuit: false, patchbay: false, inputDest: 0 },
        { routing: [], circuit: true, patchbay: true, inputDest: 2 },
    ];

    const FACTORY_NAMES = ["Factory Init", "Crunch Classic", "High Gain Lead", "Brown Sound", "Feedback Madness",
        "Node Chaos", "Plexi-like"];

    const omitted = new Set([...(config.omitSliders ?? []), ...(config.omitToggles ?? []), ...(config.omitCombos ?? [])]);
    const sliders = Object.fromEntries(Object.entries(SLIDERS).filter(([name]) => ! omitted.has(name))
        .map(([name, p]) => [name, { ...p, value: config.values?.[name] ?? p.value }]));
    const toggles = Object.fromEntries(Object.entries(TOGGLES).filter(([name]) => ! omitted.has(name))
        .map(([name, value]) => [name, config.values?.[name] ?? value]));
    const combos = Object.fromEntries(Object.entries(COMBOS).filter(([name]) => ! omitted.has(name))
        .map(([name, p]) => [name, { ...p, index: config.values?.[name] ?? p.index }]));
    const functions = FUNCTIONS.filter((name) => ! (config.omitFunctions ?? []).includes(name)).sort();
    const parameterOrder = ["bypass", "input_dest", "preamp_gain", "bass", "middle", "treble", "presence", "master_volume",
        "variac_voltage", "bias_adjust", "mod_gain_boost", "mod_plexi_mid", "mod_input_warmth", "mod_beef",
        "mod_tight_bass", "autogain", "oversampling", "spectrum_viz", "input_trim", "output_trim", "gate_threshold",
        "gate_release"];

    const fake = {
        events: [],
        calls: [],
        routing: (config.routing ?? []).map((pair) => pair.slice()),
        inputDest: config.inputDest ?? 0,
        ir: config.ir ?? { ...BUILT_IN_IR },
        ticks: 0,
        gateClosed: config.gateClosed ?? false,
        // reading: what the tuner hears, {note, octave, cents, hz} or null
        tuner: { referenceHz: 440, muteWhileTuning: false, open: false, reading: null, ...config.tuner },
        answers: {},
        held: new Map(),
        sliders, toggles, combos,
    };
    window.__fakeNative = fake;

    // The user preset folder: { name, group, reason } each, reason set for a file that does not read.
    fake.userPresets = (config.userPresets ?? []).map((p) => ({ group: "", reason: "", ...p }));
    // a full disk or an unwritable folder
    fake.failWrites = config.failWrites ?? false;
    // MIDI learn: the parameter waiting for a controller, and which controller moves which parameter
    fake.midi = { learning: null, bindings: { ...(config.midiBindings ?? {}) } };

    // The native side reaches the page only through evaluated scripts, which run later, in the
    // order they were sent. Until it has run, a message counts as in flight; a relay or function
    // that is held keeps its messages until the test releases them, as a busy editor would.
    // Each timer runs the oldest message, not its own: the browser clamps timers set from the
    // tick's interval to 4 ms, which would let a later answer overtake a push.
    fake.inFlight = 0;
    const waiting = [];
    const later = (action) => {
        ++fake.inFlight;
        waiting.push(action);
        setTimeout(async () => {
            try {
                await waiting.shift()();
            } finally {
                --fake.inFlight;
            }
        }, config.replyDelayMs ?? 0);
    };
    const emit = (eventId, payload) => {
        const deliver = () => later(() => window.__JUCE__.backend.emitByBackend(eventId, JSON.stringify(payload)));

        if (fake.held.has(eventId))
            fake.held.get(eventId).push(deliver);
        else
            deliver();
    };

    const float32 = (x) => Math.fround(x);
    const snap = (p, x) => {
        const clamped = Math.min(Math.max(x, p.start), p.end);
        return p.interval > 0 ? p.start + Math.round((clamped - p.start) / p.interval) * p.interval : clamped;
    };
    const same = (a, b) => Math.abs(a - b) < 1e-6;

    function sliderEvent(name, payload) {
        const p = sliders[name];
        if (p === undefined)
            return;

        if (payload.eventType === "requestInitialUpdate") {
            emit(`__juce__slider${name}`, {
                eventType: "propertiesChanged", start: p.start, end: p.end, skew: 1, name, label: p.label ?? "",
                numSteps: Math.floor((p.end - p.start) / p.interval) + 1, interval: p.interval,
                parameterIndex: parameterOrder.indexOf(name),
            });
            emit(`__juce__slider${name}`, { eventType: "valueChanged", value: float32(p.value) });
        } else if (payload.eventType === "valueChanged") {
            const value = snap(p, payload.value);
            if (! same(value, p.value)) {
                p.value = value;
                emit(`__juce__slider${name}`, { eventType: "valueChanged", value: float32(value) });
            }
        }
    }

    function toggleEvent(name, payload) {
        if (! (name in toggles))
            return;

        if (payload.eventType === "requestInitialUpdate") {
            emit(`__juce__toggle${name}`, { eventType: "propertiesChanged", name, parameterIndex: parameterOrder.indexOf(name) });
            emit(`__juce__toggle${name}`, { eventType: "valueChanged", value: toggles[name] });
        } else if (payload.eventType === "valueChanged" && Boolean(payload.value) !== toggles[name]) {
            toggles[name] = Boolean(payload.value);
            emit(`__juce__toggle${name}`, { eventType: "valueChanged", value: toggles[name] });
        }
    }

    function comboEvent(name, payload) {
        const p = combos[name];
        if (p === undefined)
            return;

        const last = p.choices.length - 1;
        if (payload.eventType === "requestInitialUpdate") {
            emit(`__juce__comboBox${name}`, {
                eventType: "propertiesChanged", name, parameterIndex: parameterOrder.indexOf(name), choices: p.choices,
            });
            emit(`__juce__comboBox${name}`, { eventType: "valueChanged", value: float32(p.index / last) });
        } else if (payload.eventType === "valueChanged") {
            const index = Math.round(payload.value * last);
            if (index !== p.index) {
                p.index = index;
                emit(`__juce__comboBox${name}`, { eventType: "valueChanged", value: float32(index / last) });
            }
        }
    }

    // Host automation, a preset or a state restore moving a parameter.
    fake.setParameter = (name, value) => {
        if (name in sliders) {
            sliders[name].value = value;
            emit(`__juce__slider${name}`, { eventType: "valueChanged", value: float32(value) });
        } else if (name in toggles) {
            toggles[name] = value;
            emit(`__juce__toggle${name}`, { eventType: "valueChanged", value });
        } else if (name in combos) {
            combos[name].index = value;
            emit(`__juce__comboBox${name}`, { eventType: "valueChanged", value: float32(value / (combos[name].choices.length - 1)) });
        }
    };

    // The preset library as the editor keeps it: the list as last read (entry numbers refer to
    // it), what plays, and the sound it set, against which the "modified" mark is judged; like
    // the editor, the bypass and spectrum switches never mark a preset.
    const soundNow = () => JSON.stringify([
        Object.entries(sliders).map(([name, p]) => [name, p.value]),
        Object.entries(toggles).filter(([name]) => name !== "bypass" && name !== "spectrum_viz"),
        Object.entries(combos).map(([name, p]) => [name, p.index]),
        fake.routing.slice().sort((a, b) => a[0] - b[0] || a[1] - b[1]), fake.inputDest,
    ]);
    const byName = (a, b) => a.localeCompare(b, "en", { numeric: true, sensitivity: "base" });
    const readList = () => [
        ...FACTORY_NAMES.map((name) => ({ name, group: "", kind: "factory", reason: "" })),
        ...fake.userPresets.slice().sort((a, b) => byName(a.group, b.group) || byName(a.name, b.name))
            .map(({ name, group, reason }) => ({ name, group, kind: "user", reason })),
    ].map((e, index) => ({ index, name: e.name, group: e.group, kind: e.kind, selectable: e.reason === "", reason: e.reason }));
    const NO_PRESET = { kind: "none", name: "\u2014", group: "" };

    fake.listed = readList();
    fake.playing = { ...NO_PRESET, ...(config.playing ?? {}) };
    let loadedSound = soundNow();
    const playingIndex = () => fake.listed.findIndex((e) => e.kind === fake.playing.kind && e.name === fake.playing.name
                                                       && e.group === fake.playing.group);
    fake.currentPreset = () => ({
        name: fake.playing.name, kind: fake.playing.kind, index: playingIndex(),
        modified: fake.playing.kind !== "none" && soundNow() !== loadedSound,
    });
    const play = (playing) => {
        fake.playing = playing;
        loadedSound = soundNow();
    };

    const outcome = (reason, exists = false) => JSON.stringify(reason === "" ? { ok: true } : { ok: false, reason, exists });
    const nameProblem = (name) => (name === "" ? "The name is empty."
        : /^\.+$/.test(name) ? "A name cannot be only dots."
        : /[/\\]/.test(name) ? "A name cannot contain / or \\." : "");
    const userPreset = (entry) => fake.userPresets.find((p) => p.name === entry.name && p.group === entry.group);
    const userEntry = (index) => {
        const entry = fake.listed[Math.trunc(index)];
        return entry === undefined ? [null, `There is no preset number ${index}.`]
            : entry.kind !== "user" ? [null, "Factory presets cannot be changed."] : [entry, ""];
    };
    const writeProblem = () => (fake.failWrites ? "Could not write the preset (the folder is not writable or the disk is full); the old file is kept." : "");

    const presetNatives = {
        listPresets: () => {
            fake.listed = readList();
            return JSON.stringify(fake.listed);
        },
        getCurrentPreset: () => JSON.stringify(fake.currentPreset()),
        loadPresetEntry: (p) => {
            const entry = fake.listed[Math.trunc(p[0])];
            if (entry === undefined)
                return outcome(`There is no preset number ${p[0]}.`);
            if (! entry.selectable)
                return outcome(`${entry.name}: ${entry.reason}`);
            if (entry.kind === "user") {
                play({ kind: "user", name: entry.name, group: entry.group });
                return JSON.stringify({ ok: true, expandCircuitPanel: false, expandPatchbayPanel: false, inputDest: 0 });
            }
            const hints = natives.loadPreset([entry.index]);
            play({ kind: "factory", name: entry.name, group: "" });
            return JSON.stringify({ ok: true, ...JSON.parse(hints) });
        },
        savePreset: () => {
            if (fake.playing.kind !== "user")
                return outcome("Only a user preset can be saved over; use Save As.");
            const problem = writeProblem();
            if (problem === "")
                play(fake.playing);
            return outcome(problem);
        },
        savePresetAs: (p) => {
            const name = String(p[0] ?? "").trim();
            const problem = nameProblem(name) || writeProblem();
            if (problem !== "")
                return outcome(problem);
            const existing = userPreset({ name, group: "" });
            if (existing !== undefined && ! truthy(p[1] ?? false))
                return outcome(`A preset named "${name}" exists already.`, true);
            if (existing === undefined)
                fake.userPresets.push({ name, group: "", reason: "" });
            else
                existing.reason = "";
            play({ kind: "user", name, group: "" });
            fake.listed = readList();
            return outcome("");
        },
        renamePreset: (p) => {
            const [entry, problem] = userEntry(p[0]);
            const name = String(p[1] ?? "").trim();
            if (entry === null || nameProblem(name) !== "")
                return outcome(problem || nameProblem(name));
            if (userPreset({ name, group: entry.group }) !== undefined)
                return outcome(`A preset named "${name}" exists already.`, true);
            if (fake.playing.kind === "user" && fake.playing.name === entry.name && fake.playing.group === entry.group)
                fake.playing = { ...fake.playing, name };
            userPreset(entry).name = name;
            fake.listed = readList();
            return outcome("");
        },
        deletePreset: (p) => {
            const [entry, problem] = userEntry(p[0]);
            if (entry === null)
                return outcome(problem);
            if (fake.playing.kind === "user" && fake.playing.name === entry.name && fake.playing.group === entry.group)
                fake.playing = { ...NO_PRESET };
            fake.userPresets.splice(fake.userPresets.indexOf(userPreset(entry)), 1);
            fake.listed = readList();
            return outcome("");
        },
    };


    // a pushed script queues behind every answer and echo sent before it, as in the editor
    const runScript = (text) => later(() => (0, eval)(text));

    // Like the editor: every timer tick it compares the patch and the cabinet with what the page
    // last showed and pushes what differs; the page's own calls mark what it already shows.
    const patchText = () => JSON.stringify([fake.routing.slice().sort((a, b) => a[0] - b[0] || a[1] - b[1]), fake.inputDest]);
    const cabinetText = () => JSON.stringify(fake.ir);
    const presetText = () => JSON.stringify(fake.currentPreset());
    // the gate's lamp and the tuner's settings are told on the first tick, as the editor's
    // front-end feed does, and a reading on every tick while the tuner is open
    const tunerSettingsText = () => JSON.stringify({
        referenceHz: fake.tuner.referenceHz, muteWhileTuning: fake.tuner.muteWhileTuning, open: fake.tuner.open,
    });
    const midiText = () => JSON.stringify(fake.midi);
    const shown = {
        patch: patchText(), cabinet: cabinetText(), gateClosed: null, preset: presetText(), midi: midiText(), tunerSettings: null,
    };
    const midiShown = () => { shown.midi = midiText(); };
    const patchShown = () => { shown.patch = patchText(); };
    const cabinetShown = () => { shown.cabinet = cabinetText(); };
    const quoted = (text) => `'${text.replaceAll("\\", "\\\\").replaceAll("'", "\\'")}'`;
    const pushIRStatus = () => {
        cabinetShown();
        runScript(`if (typeof window.updateIRStatus === 'function') { window.updateIRStatus(${fake.ir.loaded}, ${quoted(fake.ir.fileName)}); }`);
    };

    setInterval(() => {
        if (patchText() !== shown.patch) {
            patchShown();
            const [pairs, inputDest] = JSON.parse(shown.patch);
            runScript(`if (typeof window.updatePatchbay === 'function') { window.updatePatchbay(${JSON.stringify(pairs)}, ${inputDest}); }`);
        }
        if (cabinetText() !== shown.cabinet)
            pushIRStatus();
        if (fake.gateClosed !== shown.gateClosed) {
            shown.gateClosed = fake.gateClosed;
            runScript(`if (typeof window.updateGateLed === 'function') { window.updateGateLed(${fake.gateClosed}); }`);
        }
        if (presetText() !== shown.preset) {
            shown.preset = presetText();
            runScript(`if (typeof window.updateCurrentPreset === 'function') { window.updateCurrentPreset(${shown.preset}); }`);
        }
        if (midiText() !== shown.midi) {
            midiShown();
            runScript(`if (typeof window.onMidiBindingsChanged === 'function') { window.onMidiBindingsChanged(${shown.midi}); }`);
        }
        if (tunerSettingsText() !== shown.tunerSettings) {
            shown.tunerSettings = tunerSettingsText();
            runScript(`if (typeof window.updateTunerSettings === 'function') { window.updateTunerSettings(${shown.tunerSettings}); }`);
        }
        if (fake.tuner.open)
            runScript(`if (typeof window.updateTuner === 'function') { window.updateTuner(${JSON.stringify(fake.tuner.reading)}); }`);
        ++fake.ticks;
    }, 33);

    // A host restoring a state while the page is open.
    fake.restoreState = ({ routing = [], inputDest = 0, ir = { ...BUILT_IN_IR } }) => {
        fake.routing = routing.map((pair) => pair.slice());
        fake.inputDest = inputDest;
        fake.ir = { ...ir };
    };
    // A Control Change arriving: a parameter waiting for one is bound to it.
    fake.moveController = (controller) => {
        if (fake.midi.learning !== null) {
            fake.midi.bindings[fake.midi.learning] = controller;
            fake.midi.learning = null;
        }
    };
    const knownParameter = (p) => typeof p[0] === "string" && parameterOrder.includes(p[0]);
    const midiNatives = {
        startMidiLearn: (p) => {
            if (! knownParameter(p))
                return false;
            fake.midi.learning = p[0];
            midiShown();
            return true;
        },
        cancelMidiLearn: () => {
            fake.midi.learning = null;
            midiShown();
            return true;
        },
        clearMidiBinding: (p) => {
            if (! knownParameter(p))
                return false;
            delete fake.midi.bindings[p[0]];
            midiShown();
            return true;
        },
        getMidiBindings: () => {
            midiShown();
            return midiText();
        },
    };
    const truthy = (c) => (typeof c === "boolean" ? c : typeof c === "number" ? Math.trunc(c) !== 0 : String(c) === "true");
    const inRange = (i) => Number.isInteger(i) && i >= 0 && i <= 10;


    const natives = {
        ...presetNatives,
        ...midiNatives,
        requestWindowResize: (p) => {
            if (p.length < 3)
                return false;
            // like the editor: the window follows later, at the scale it has now
            const width = Math.min(Math.max(Math.trunc(p[0]), 400), 2240);
            const height = Math.min(Math.max(Math.trunc(p[1]), 250), 1400);
            const scale = innerHeight / 722;
            if (typeof window.__fakeResizeWindow === "function" && config.resizeWindow !== false)
                later(() => window.__fakeResizeWindow(Math.trunc(width * scale), Math.trunc(height * scale)));
            return true;
        },
        setWindowSize: (p) => p.length >= 2,
        finalizeResize: () => true,
        getWindowSize: () => JSON.stringify({ width: innerWidth, height: innerHeight, peerW: innerWidth, peerH: innerHeight, topW: innerWidth, topH: innerHeight }),
        setRouting: (p) => {
            if (p.length < 3)
                return false;
            const [s, d] = [Math.trunc(p[0]), Math.trunc(p[1])];
            if (inRange(s) && inRange(d)) {
                fake.routing = fake.routing.filter(([a, b]) => ! (a === s && b === d));
                if (truthy(p[2]))
                    fake.routing.push([s, d]);
            }
            patchShown();
            return true;
        },
        setInputDest: (p) => {
            if (p.length < 1)
                return false;
            // every choice of input_dest, the cabinet (11) included
            fake.inputDest = Math.min(Math.max(Math.trunc(p[0]), 0), 11);
            patchShown();
            return true;
        },
        loadPreset: (p) => {
            if (p.length < 1)
                return "{}";
            const preset = PRESETS[Math.trunc(p[0])];
            if (preset === undefined)
                return '{"expandCircuitPanel":false,"expandPatchbayPanel":false,"inputDest":0}';
            fake.routing = preset.routing.map((pair) => pair.slice());
            fake.inputDest = preset.inputDest;
            return `{"expandCircuitPanel":${preset.circuit},"expandPatchbayPanel":${preset.patchbay},"inputDest":${preset.inputDest}}`;
        },
        showSavePresetDialog: () => true,
        showLoadPresetDialog: () => true,
        showLoadIRDialog: () => true,
        clearIR: () => {
            fake.ir = { loaded: false, fileName: "" };
            pushIRStatus();
            return true;
        },
        loadDefaultIR: () => {
            fake.ir = { ...BUILT_IN_IR };
            pushIRStatus();
            return true;
        },
        setTunerOpen: (p) => {
            if (p.length < 1)
                return false;
            fake.tuner.open = truthy(p[0]);
            return true;
        },
        // anything but a number leaves the reference as it is; the answer is the reference taken
        setTunerReference: (p) => {
            if (typeof p[0] === "number" && Number.isFinite(p[0]))
                fake.tuner.referenceHz = float32(Math.min(Math.max(p[0], 415), 466));
            return fake.tuner.referenceHz;
        },
        setMuteWhileTuning: (p) => {
            if (p.length < 1)
                return false;
            fake.tuner.muteWhileTuning = truthy(p[0]);
            return true;
        },
        getTunerSettings: () => tunerSettingsText(),
        getTunerReading: () => (fake.tuner.open ? fake.tuner.reading : null),
        getInputDest: () => fake.inputDest,
        getIRStatus: () => {
            cabinetShown();
            return `{"loaded":${fake.ir.loaded},"fileName":"${fake.ir.fileName}"}`;
        },
        getRoutingState: () => {
            const pairs = fake.routing.slice().sort((a, b) => a[0] - b[0] || a[1] - b[1]);
            return `[${pairs.map(([s, d]) => `[${s},${d}]`).join(",")}]`;
        },
    };

    const complete = (resultId, result) => emit("__juce__complete", { promiseId: resultId, result });

    function invoke({ name, params, resultId }) {
        fake.calls.push({ name, params, time: performance.now() });

        // A held function keeps its answers until the test releases them.
        if (fake.held.has(name)) {
            fake.held.get(name).push(() => complete(resultId, answerFor(name, params)));
            return;
        }

        complete(resultId, answerFor(name, params));
    }

    function answerFor(name, params) {
        if (name in fake.answers)
            return fake.answers[name];
        return natives[name](params);
    }

    fake.hold = (name) => {
        if (! fake.held.has(name))
            fake.held.set(name, []);
    };
    fake.release = (name) => {
        const waiting = fake.held.get(name) ?? [];
        fake.held.delete(name);
        waiting.forEach((answer) => answer());
    };
    // the first few held messages go out; the rest stay held
    fake.releaseFirst = (name, count) => (fake.held.get(name) ?? []).splice(0, count).forEach((answer) => answer());

    const relayIds = [
        ...Object.keys(sliders).map((name) => `__juce__slider${name}`),
        ...Object.keys(toggles).map((name) => `__juce__toggle${name}`),
        ...Object.keys(combos).map((name) => `__juce__comboBox${name}`),
    ];

    window.__JUCE__ = {
        initialisationData: {
            __juce__platform: ["linux"],
            __juce__functions: functions,
            __juce__sliders: Object.keys(sliders),
            __juce__toggles: Object.keys(toggles),
            __juce__comboBoxes: Object.keys(combos),
            __juce__registeredGlobalEventIds: [...relayIds, "__juce__invoke"],
        },
        postMessage(text) {
            const { eventId, payload } = JSON.parse(text);
            fake.events.push({ eventId, payload, time: performance.now() });

            if (eventId === "__juce__invoke")
                invoke(payload);
            else if (eventId.startsWith("__juce__slider"))
                sliderEvent(eventId.slice("__juce__slider".length), payload);
            else if (eventId.startsWith("__juce__toggle"))
                toggleEvent(eventId.slice("__juce__toggle".length), payload);
            else if (eventId.startsWith("__juce__comboBox"))
                comboEvent(eventId.slice("__juce__comboBox".length), payload);
        },
    };
})();
