/*
 * Counts, per thread, the heap allocations and mutex locks made while a RealtimeWatch is alive. It
 * replaces the global new and delete with malloc-based versions and puts counting wrappers in
 * front of the pthread lock calls. The constructor clears the counters and starts counting on its
 * own thread; the destructor stops it.
 */
#include "support/RealtimeWatch.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <new>

namespace
{
// Thread-local, so calls on other threads never touch this thread's counters.
thread_local bool watching = false;
thread_local int allocationCount = 0;
thread_local int lockCount = 0;

void* allocate (std::size_t size)
{
    if (watching)
        ++allocationCount;
    // A zero-size request still gets a distinct block, since new must not return null; failure
    // throws as the standard new does.
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

template<typename Function>
Function nextSymbol (const char* name)
{
    // RTLD_NEXT finds the next definition after this one, the C library's function, which each
    // wrapper caches in a static on first call.
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}

void* operator new[] (std::size_t size)
{
    return allocate (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (watching)
        ++allocationCount;
    return std::malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    if (watching)
        ++allocationCount;
    return std::malloc (size == 0 ? 1 : size);
}

// Every new here takes its memory from malloc, so every delete hands it to free.
void operator delete (void* memory) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    static const auto realLock = nextSymbol<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
    if (watching)
        ++lockCount;
    return realLock (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    static const auto realTryLock = nextSymbol<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
    if (watching)
        ++lockCount;
    return realTryLock (mutex);
}

namespace tubolix::test
{
RealtimeWatch::RealtimeWatch()
{
    allocationCount = 0;
    lockCount = 0;
    watching = true;
}

RealtimeWatch::~RealtimeWatch()
{
    watching = false;
}

int RealtimeWatch::allocations() const
{
    return allocationCount;
}

int RealtimeWatch::locks() const
{
    return lockCount;
}
} // namespace tubolix::test
