# The plug-in: one shared-code target (Tubolix) and one wrapper per format.

set(TUBOLIX_LV2_URI "https://corvane.audio/plugins/tubolix")

juce_add_plugin(Tubolix
    PRODUCT_NAME "Tubolix"
    COMPANY_NAME "Corvane Audio"
    BUNDLE_ID "com.corvaneaudio.tubolix"
    PLUGIN_MANUFACTURER_CODE Crvn
    PLUGIN_CODE Tblx
    LV2URI "${TUBOLIX_LV2_URI}"
    FORMATS Standalone VST3 LV2
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    NEEDS_WEB_BROWSER TRUE
    NEEDS_CURL FALSE
    VST3_CATEGORIES Fx Distortion)

# The shared code holds every layer and compiles JUCE's modules, juce_gui_extra with its web view
# included, once for the plug-in's programs.
target_link_libraries(Tubolix
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_gui_extra
    PUBLIC
        ${tubolix_core_layers}
        tubolix_editor
        tubolix_plugin)

# Debian's JUCE tree defines a fallback LV2 URI (the bare product name) before JUCE's own LV2
# header is read, which the LV2 wrapper then rejects; defining the URI up front wins over both.
target_compile_definitions(Tubolix PUBLIC JucePlugin_LV2URI="${TUBOLIX_LV2_URI}")

# JUCE's standalone window and audio setup, with an application of our own that also keeps the
# state when the session ends by a signal or a lost X connection.
target_sources(Tubolix_Standalone PRIVATE "${CMAKE_SOURCE_DIR}/source/standalone/StandaloneApp.cpp")
target_compile_definitions(Tubolix_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)

# The editor's tests link the shared code, with the plug-in's own definitions and include paths, so
# they exercise exactly the code that ships. The plug-in's own JUCE_STANDALONE_APPLICATION is left
# out: a test program defines its own.
function(tubolix_link_shared_code target)
    target_link_libraries(${target} PRIVATE Tubolix)
    target_compile_definitions(${target} PRIVATE
        $<FILTER:$<TARGET_PROPERTY:Tubolix,COMPILE_DEFINITIONS>,EXCLUDE,^JUCE_STANDALONE_APPLICATION>)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Tubolix,INCLUDE_DIRECTORIES>)
endfunction()

# Everything without the editor (renderer, unit and host tests, benchmarks, fuzzers) links the core.
function(tubolix_link_core target)
    target_link_libraries(${target} PRIVATE tubolix_core)
endfunction()
