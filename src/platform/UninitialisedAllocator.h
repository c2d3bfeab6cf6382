#pragma once
// A vector's allocator that leaves new elements uninitialised, so that large buffers are first written
// (and their pages first touched) by the threads that fill them.
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
struct CUninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = CUninitialisedAllocator<U>;
    };
    CUninitialisedAllocator() = default;
    template <class U>
    CUninitialisedAllocator(const CUninitialisedAllocator<U>&) noexcept
    {}
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
