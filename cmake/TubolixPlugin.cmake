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
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    NEEDS_WEB_BROWSER TRUE
    NEEDS_CURL FALSE
    VST3_CATEGORIES Fx Distortion)

file(GLOB_RECURSE tubolix_sources CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/source/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/*.h")
# The Standalone's application object belongs to that one program, not to the shared code.
set(tubolix_standalone_app "${CMAKE_SOURCE_DIR}/source/standalone/StandaloneApp.cpp")
list(REMOVE_ITEM tubolix_sources "${tubolix_standalone_app}")
target_sources(Tubolix PRIVATE ${tubolix_sources})
# JUCE's standalone window and audio setup, with an application of our own that also keeps the
# state when the session ends by a signal or a lost X connection.
target_sources(Tubolix_Standalone PRIVATE "${tubolix_standalone_app}")
target_compile_definitions(Tubolix_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_include_directories(Tubolix PUBLIC "${CMAKE_SOURCE_DIR}/source")

# Debian's JUCE tree defines a fallback LV2 URI (the bare product name) before JUCE's own LV2
# header is read, which the LV2 wrapper then rejects; defining the URI up front wins over both.
target_compile_definitions(Tubolix
    PUBLIC
        JucePlugin_LV2URI="${TUBOLIX_LV2_URI}"
        JUCE_WEB_BROWSER=1
        JUCE_USE_CURL=0
        # The Standalone offers JACK beside ALSA; JUCE opens libjack at run time, so nothing links it.
        JUCE_JACK=1
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1)

# The editor serves its page, the page's logo and JUCE's own frontend scripts (taken unchanged
# from the JUCE tree in use) from memory, never from disk.
juce_add_binary_data(TubolixEditorAssets
    HEADER_NAME EditorAssets.h
    NAMESPACE EditorAssets
    SOURCES
        "${CMAKE_SOURCE_DIR}/source/ui/index.html"
        "${CMAKE_SOURCE_DIR}/source/ui/corvane-audio-logo.png"
        "${TUBOLIX_JUCE_DIR}/modules/juce_gui_extra/native/javascript/index.js"
        "${TUBOLIX_JUCE_DIR}/modules/juce_gui_extra/native/javascript/check_native_interop.js")

# The built-in cabinet impulse response, embedded in the program.
juce_add_binary_data(TubolixCabinetData
    HEADER_NAME CabinetBinaryData.h
    NAMESPACE CabinetBinaryData
    SOURCES "${CMAKE_SOURCE_DIR}/resources/2 x 12 CABINET.WAV")

# The block path's vector maths: Highway, dispatching at run time to the best instruction set.
find_package(hwy REQUIRED)
# The spectrum's and the cabinet convolution's FFTs: FFTW, linked by its versioned name
# (libfftw3f.so.3), never opened at run time by the unversioned name of the -dev package.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
# Only JUCE's FFT reads the switch: set on that one module, it leaves every other module's build alone.
set_source_files_properties("${TUBOLIX_JUCE_DIR}/modules/juce_dsp/juce_dsp.cpp"
    TARGET_DIRECTORY Tubolix
    PROPERTIES COMPILE_DEFINITIONS JUCE_DSP_USE_STATIC_FFTW=1)

target_link_libraries(Tubolix
    PRIVATE
        TubolixCabinetData
        TubolixEditorAssets
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_gui_extra
    PUBLIC
        hwy::hwy
        PkgConfig::FFTW3F
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)


# Everything else that links the shared code (renderer, tests, benchmarks) compiles with the
# plug-in's own definitions and include paths, so it exercises exactly the code that ships.
# The plug-in's own JUCE_STANDALONE_APPLICATION is left out: a console app defines its own.
function(tubolix_link_shared_code target)
    target_link_libraries(${target} PRIVATE Tubolix)
    target_compile_definitions(${target} PRIVATE
        $<FILTER:$<TARGET_PROPERTY:Tubolix,COMPILE_DEFINITIONS>,EXCLUDE,^JUCE_STANDALONE_APPLICATION>)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Tubolix,INCLUDE_DIRECTORIES>)
endfunction()
