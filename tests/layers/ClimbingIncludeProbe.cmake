# cmake -DINCLUDE_LINE=... -DPROBE_FOLDER=... -P ClimbingIncludeProbe.cmake
# Writes one source file holding INCLUDE_LINE and runs the layers' include check over it.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/TubolixClimbingIncludes.cmake")
file(WRITE "${PROBE_FOLDER}/Probe.cpp" "#include \"circuit/CircuitSettings.h\"\n${INCLUDE_LINE}\nint probe;\n")
tubolix_refuse_climbing_includes("${PROBE_FOLDER}/Probe.cpp")
message(STATUS "includes checked")
