# tubolix_refuse_climbing_includes(file...)
# An include path with ".." in it reaches past a layer's include roots: a quoted one from beside the
# including file, an angled one from any root. The layers name their headers from a root, never
# upwards: configuring stops at the first file that climbs.
function(tubolix_refuse_climbing_includes)
    foreach(source IN LISTS ARGN)
        file(STRINGS "${source}" climbing REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
        if(climbing)
            message(FATAL_ERROR "Climbing include in ${source}: ${climbing}")
        endif()
    endforeach()
endfunction()
