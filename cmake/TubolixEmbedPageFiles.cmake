# Run by the build (cmake -P): writes the C++ table of the editor's page files from the manifest
# that TubolixEditorPage.cmake made, one "path<TAB>type<TAB>file" line each.
#   -D MANIFEST=...  -D OUTPUT=...
file(STRINGS "${MANIFEST}" entries)

set(arrays "")
set(rows "")
set(index 0)
foreach(entry IN LISTS entries)
    string(REPLACE "\t" ";" fields "${entry}")
    list(GET fields 0 path)
    list(GET fields 1 type)
    list(GET fields 2 file)

    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    if(size EQUAL 0)
        set(bytes "0")
    else()
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
        string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
    endif()

    string(APPEND arrays "// ${path}\nconst unsigned char file${index}[] {\n    ${bytes}\n};\n\n")
    string(APPEND rows "    { \"${path}\", file${index}, ${size}, \"${type}\" },\n")
    math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}.new" "// Made by the build from the page's folder; do not edit.
#include \"EditorPageFiles.h\"

namespace EditorPage
{
namespace
{
${arrays}const File table[] {
${rows}};
} // namespace

const std::span<const File> files { table };
} // namespace EditorPage
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
