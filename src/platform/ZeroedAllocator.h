#pragma once
// A vector's allocator whose memory arrives zero-filled and untouched (AllocateZeroed), and which
// leaves new elements as that memory holds them: resize(n) gives n zeros without a pass over them, so
// a raster's pages are first touched, across threads, by whatever writes the picture.
#include "platform/MemoryBlock.h"

#include <cstddef>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
struct CZeroedAllocator {
    static_assert(std::is_trivial_v<T>, "zero bytes must be a valid T");
    using value_type = T;

    CZeroedAllocator() = default;
    template <class U>
    CZeroedAllocator(const CZeroedAllocator<U>&) noexcept
    {}

    T* allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_alloc();
        void* p = AllocateZeroed(n * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept { FreeZeroed(p, n * sizeof(T)); }

    // A default-inserted element keeps the allocation's zeros.
    template <class U>
    void construct(U*) noexcept
    {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const CZeroedAllocator<U>&) const noexcept
    {
        return true;
    }
};
