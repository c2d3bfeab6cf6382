#pragma once
// Disjoint sets of the elements 0..Size()-1, as one array of links.
//
// The convention: an element is a root exactly when its link is kRoot (-1); every other element links
// to an element of its own set. Find only ever shortens the links of non-roots, so an element's root
// changes only when Link puts its root under another.
#include "platform/ZeroedAllocator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CUnionFind {
public:
    static constexpr std::int32_t kRoot = -1;

    // n elements with no link yet: each is made a root (MakeRoot) before it is used, so that a large
    // table of which only some elements are used is only touched where it is used.
    void Allocate(std::size_t n) { m_links.resize(n); }
    // Room for n elements in all, so that Add never moves the links.
    void Reserve(std::size_t n) { m_links.reserve(n); }
    // Appends an element as a set of its own and returns it.
    std::int32_t Add()
    {
        m_links.push_back(kRoot);
        return std::int32_t(m_links.size() - 1);
    }
    void MakeRoot(std::int32_t i) { m_links[std::size_t(i)] = kRoot; }
    std::size_t Size() const { return m_links.size(); }
    bool IsRoot(std::int32_t i) const { return m_links[std::size_t(i)] == kRoot; }

    // The root of i's set, halving the path to it on the way.
    std::int32_t Find(std::int32_t i)
    {
        while (m_links[std::size_t(i)] != kRoot) {
            const std::int32_t p = m_links[std::size_t(i)];
            const std::int32_t q = m_links[std::size_t(p)];
            if (q == kRoot)
                return p;
            m_links[std::size_t(i)] = q;
            i = q;
        }
        return i;
    }

    // The root of i's set without changing a link: safe from several threads at once while nothing
    // links or finds.
    std::int32_t FindWithoutChanges(std::int32_t i) const
    {
        while (m_links[std::size_t(i)] != kRoot)
            i = m_links[std::size_t(i)];
        return i;
    }

    // Joins the set of root `child` to that of root `root` (child != root), whose root it keeps.
    void Link(std::int32_t child, std::int32_t root) { m_links[std::size_t(child)] = root; }

private:
    // Untouched zero pages, huge ones when large: a table with room for one element per pixel costs
    // page faults only where it is used.
    std::vector<std::int32_t, CZeroedAllocator<std::int32_t>> m_links;
};
