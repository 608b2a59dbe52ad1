# Sanitizer builds of everything, JUCE included, each in a build folder of its own:
#   -DTUBOLIX_SANITIZE_THREAD=ON    ThreadSanitizer
#   -DTUBOLIX_SANITIZE_ADDRESS=ON   AddressSanitizer with UndefinedBehaviorSanitizer
# Use GCC: its sanitizer runtimes are shared libraries, so the test program's own allocation and
# lock counters (tests/support/RealtimeWatch) pass every call on to the sanitizer's interceptors.
option(TUBOLIX_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
option(TUBOLIX_SANITIZE_ADDRESS "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(TUBOLIX_SANITIZE_THREAD AND TUBOLIX_SANITIZE_ADDRESS)
    message(FATAL_ERROR "ThreadSanitizer and AddressSanitizer cannot share a build; use two build folders")
endif()

if(TUBOLIX_SANITIZE_THREAD)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=thread)
elseif(TUBOLIX_SANITIZE_ADDRESS)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined)
endif()
