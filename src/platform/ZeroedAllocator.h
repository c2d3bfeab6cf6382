#pragma once
// A vector's allocator whose memory arrives zero-filled and untouched (AllocateZeroed), and which
// leaves new elements as that memory holds them: resize(n) gives n zeros without a pass over them, so
// a raster's pages are first touched, across threads, by whatever writes the picture. One made for
// overwriting takes AllocateForOverwrite's memory instead, whose contents are unspecified: for a
// vector whose every element is written before it is read. The allocator goes with the memory it
// allocated (moves, swaps and copy assignments propagate it).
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
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    CZeroedAllocator() = default;
    explicit CZeroedAllocator(bool bForOverwrite) noexcept : m_bForOverwrite(bForOverwrite) {}
    template <class U>
    CZeroedAllocator(const CZeroedAllocator<U>& other) noexcept : m_bForOverwrite(other.m_bForOverwrite)
    {}

    T* allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_alloc();
        void* p = m_bForOverwrite ? AllocateForOverwrite(n * sizeof(T)) : AllocateZeroed(n * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (m_bForOverwrite)
            FreeForOverwrite(p, n * sizeof(T));
        else
            FreeZeroed(p, n * sizeof(T));
    }

    // A default-inserted element keeps what the allocation holds.
    template <class U>
    void construct(U*) noexcept
    {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    // Each frees what it allocated in its own way; the propagation above keeps them together.
    template <class U>
    bool operator==(const CZeroedAllocator<U>& other) const noexcept
    {
        return m_bForOverwrite == other.m_bForOverwrite;
    }

    bool m_bForOverwrite = false;
};
