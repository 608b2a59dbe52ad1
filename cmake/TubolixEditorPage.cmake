# The editor serves its page from memory, never from disk: every file under source/ui by its path
# there, and JUCE's own frontend scripts (taken unchanged from the JUCE tree in use) under /js/juce/.
# The table is made from the folder at configure time, so a new file needs no change to the build
# or the C++; a file's edit remakes the table at build time.
set(tubolix_page_root "${CMAKE_SOURCE_DIR}/source/ui")
set(tubolix_page_dir "${CMAKE_BINARY_DIR}/editor-page")

file(STRINGS "${CMAKE_SOURCE_DIR}/cmake/EditorPageMimeTypes.txt" tubolix_page_mime_lines REGEX "^\\.")
foreach(line IN LISTS tubolix_page_mime_lines)
    string(REGEX MATCH "^([^ ]+) +(.+)$" unused "${line}")
    set(tubolix_page_mime_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()

file(GLOB_RECURSE tubolix_page_files CONFIGURE_DEPENDS RELATIVE "${tubolix_page_root}" "${tubolix_page_root}/*")
list(SORT tubolix_page_files)
set(tubolix_page_sources)
foreach(name IN LISTS tubolix_page_files)
    list(APPEND tubolix_page_sources "/${name}\t${tubolix_page_root}/${name}")
endforeach()
foreach(name index.js check_native_interop.js)
    list(APPEND tubolix_page_sources "/js/juce/${name}\t${TUBOLIX_JUCE_DIR}/modules/juce_gui_extra/native/javascript/${name}")
endforeach()

set(tubolix_page_manifest "")
set(tubolix_page_inputs)
foreach(source IN LISTS tubolix_page_sources)
    string(REPLACE "\t" ";" fields "${source}")
    list(GET fields 0 path)
    list(GET fields 1 file)
    string(REGEX MATCH "\\.[^./]+$" extension "${path}")
    if(NOT DEFINED tubolix_page_mime_${extension})
        message(FATAL_ERROR "source/ui${path}: no type for \"${extension}\" files; add it to cmake/EditorPageMimeTypes.txt")
    endif()
    string(APPEND tubolix_page_manifest "${path}\t${tubolix_page_mime_${extension}}\t${file}\n")
    list(APPEND tubolix_page_inputs "${file}")
endforeach()
file(CONFIGURE OUTPUT "${tubolix_page_dir}/manifest.txt" CONTENT "${tubolix_page_manifest}")

file(CONFIGURE OUTPUT "${tubolix_page_dir}/EditorPageFiles.h" CONTENT [[
#pragma once

#include <cstddef>
#include <span>

namespace EditorPage
{
// One file of the editor's page: its path from the page's root (with the leading slash), its
// bytes as they are in the source tree, and the type it is served as.
struct File
{
    const char* path;
    const unsigned char* data;
    std::size_t size;
    const char* mimeType;
};

// Every file the editor serves, in the order of their paths.
extern const std::span<const File> files;
} // namespace EditorPage
]])

add_custom_command(
    OUTPUT "${tubolix_page_dir}/EditorPageFiles.cpp"
    COMMAND "${CMAKE_COMMAND}" -D "MANIFEST=${tubolix_page_dir}/manifest.txt"
            -D "OUTPUT=${tubolix_page_dir}/EditorPageFiles.cpp" -P "${CMAKE_SOURCE_DIR}/cmake/TubolixEmbedPageFiles.cmake"
    DEPENDS ${tubolix_page_inputs} "${tubolix_page_dir}/manifest.txt" "${CMAKE_SOURCE_DIR}/cmake/TubolixEmbedPageFiles.cmake"
    COMMENT "Embedding the editor's page files"
    VERBATIM)
add_library(TubolixEditorPage STATIC "${tubolix_page_dir}/EditorPageFiles.cpp")
target_include_directories(TubolixEditorPage PUBLIC "${tubolix_page_dir}")
set_target_properties(TubolixEditorPage PROPERTIES POSITION_INDEPENDENT_CODE ON)
