# The source folders as layers, lowest first, one library target each:
#
#   parameters <- circuit, cabinet <- state <- processor <- editor <- plugin     (standalone: alone)
#
# A layer compiles against an include root that holds only its own folder; the layers it depends on
# add theirs. An include of a layer above (or beside) it therefore finds no such file and stops the
# build. The layers compile only our own sources: JUCE's modules are compiled once per program, by
# tubolix_juce_core for the programs without the editor and by the plug-in's shared code for the
# plug-in, with the same definitions the layers see.

# Our settings for JUCE, the same in every program.
add_library(tubolix_juce_config INTERFACE)
target_compile_definitions(tubolix_juce_config INTERFACE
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
target_link_libraries(tubolix_juce_config INTERFACE
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

# The spectrum's and the cabinet convolution's FFTs: FFTW, linked by its versioned name
# (libfftw3f.so.3), never opened at run time by the unversioned name of the -dev package.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
# FFTW's lock around its planner, for planning on several threads at once (libfftw3f_threads.so.3,
# from the same run-time package).
find_library(TUBOLIX_FFTW3F_THREADS fftw3f_threads REQUIRED)
# The block path's vector maths: Highway, dispatching at run time to the best instruction set.
find_package(hwy REQUIRED)

# JUCE's modules for the programs without the editor (renderer, tests, benchmarks, fuzzers), compiled
# here once for all of them. juce_audio_processors brings juce_gui_extra along, but without the web
# view: no WebKit, no GTK.
add_library(tubolix_juce_core STATIC)
target_link_libraries(tubolix_juce_core
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        tubolix_juce_config
        PkgConfig::FFTW3F
        # Debian's JUCE decodes images with the system's libpng and libjpeg.
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_definitions(tubolix_juce_core PRIVATE JUCE_WEB_BROWSER=0)
# Only JUCE's FFT reads the switch: set on that one module, it leaves every other module's build
# alone. The plug-in's shared code, created in this folder too, compiles the same file.
set_source_files_properties("${TUBOLIX_JUCE_DIR}/modules/juce_dsp/juce_dsp.cpp"
    PROPERTIES COMPILE_DEFINITIONS JUCE_DSP_USE_STATIC_FFTW=1)

# JUCE's headers with exactly the definitions its modules are compiled with, and none of their
# sources. Whether the web view is there (JUCE_WEB_BROWSER) is left to each layer: it only adds or
# leaves out the web view's own classes, so the layers below the editor, built without it, agree
# with the plug-in's JUCE, built with it, on every class they share.
add_library(tubolix_juce_headers INTERFACE)
target_compile_definitions(tubolix_juce_headers INTERFACE
    $<FILTER:$<TARGET_PROPERTY:tubolix_juce_core,COMPILE_DEFINITIONS>,EXCLUDE,^JUCE_WEB_BROWSER=>)
target_include_directories(tubolix_juce_headers INTERFACE
    $<TARGET_PROPERTY:tubolix_juce_core,INCLUDE_DIRECTORIES>)
target_link_libraries(tubolix_juce_headers INTERFACE tubolix_juce_config)

include("${CMAKE_CURRENT_LIST_DIR}/TubolixClimbingIncludes.cmake")

# The project's version as a header, for code that has no plug-in definitions.
configure_file("${CMAKE_CURRENT_LIST_DIR}/TubolixVersion.h.in" "${CMAKE_BINARY_DIR}/version/TubolixVersion.h" @ONLY)
add_library(tubolix_version INTERFACE)
target_include_directories(tubolix_version INTERFACE "${CMAKE_BINARY_DIR}/version")

# tubolix_add_layer(NAME [WEB_VIEW] [DEPENDS layer...] [LINK target...] [EXCEPT file...])
# The library tubolix_NAME from source/NAME (EXCEPT files left out). It sees "NAME/..." and, through
# the layers it DEPENDS on, theirs; LINK adds other libraries; WEB_VIEW layers, and whatever links
# them, see JUCE's web view. An object library: a program takes the objects of the layers it links
# directly, so that it holds each object once.
function(tubolix_add_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 layer "WEB_VIEW" "" "DEPENDS;LINK;EXCEPT")
    set(folder "${CMAKE_SOURCE_DIR}/source/${name}")
    set(include_root "${CMAKE_BINARY_DIR}/layers/${name}")
    file(MAKE_DIRECTORY "${include_root}")
    file(CREATE_LINK "${folder}" "${include_root}/${name}" SYMBOLIC)

    file(GLOB sources CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
    foreach(excluded IN LISTS layer_EXCEPT)
        list(REMOVE_ITEM sources "${folder}/${excluded}")
    endforeach()
    tubolix_refuse_climbing_includes(${sources})

    set(target tubolix_${name})
    add_library(${target} OBJECT ${sources})
    target_include_directories(${target} PUBLIC "${include_root}")
    list(TRANSFORM layer_DEPENDS PREPEND tubolix_)
    target_link_libraries(${target} PUBLIC ${layer_DEPENDS} tubolix_juce_headers ${layer_LINK})
    if(layer_WEB_VIEW)
        target_compile_definitions(${target} PUBLIC JUCE_WEB_BROWSER=1)
    else()
        target_compile_definitions(${target} PRIVATE JUCE_WEB_BROWSER=0)
    endif()
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# The built-in cabinet impulse response, embedded in the program.
juce_add_binary_data(TubolixCabinetData
    HEADER_NAME CabinetBinaryData.h
    NAMESPACE CabinetBinaryData
    SOURCES "${CMAKE_SOURCE_DIR}/resources/2 x 12 CABINET.WAV")

include(cmake/TubolixEditorPage.cmake)

tubolix_add_layer(parameters)
tubolix_add_layer(circuit DEPENDS parameters LINK hwy::hwy)
tubolix_add_layer(cabinet LINK PkgConfig::FFTW3F ${TUBOLIX_FFTW3F_THREADS})
tubolix_add_layer(state DEPENDS circuit cabinet LINK TubolixCabinetData tubolix_version)
tubolix_add_layer(processor DEPENDS state)
# The Standalone's autosave; its application object belongs to the Standalone program alone.
tubolix_add_layer(standalone EXCEPT StandaloneApp.cpp)
tubolix_add_layer(editor WEB_VIEW DEPENDS processor LINK TubolixEditorPage)
tubolix_add_layer(plugin WEB_VIEW DEPENDS editor)

# The core: every layer below the editor, with JUCE's modules for it. The renderer, the tests and
# the benchmarks link this, never the plug-in.
set(tubolix_core_layers
    tubolix_parameters tubolix_circuit tubolix_cabinet tubolix_state tubolix_processor tubolix_standalone)
add_library(tubolix_core STATIC)
target_link_libraries(tubolix_core PUBLIC ${tubolix_core_layers} tubolix_juce_core)
target_compile_definitions(tubolix_core INTERFACE JUCE_WEB_BROWSER=0)
