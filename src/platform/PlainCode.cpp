/*
 * Resolves the plain switch in two layers: a per-thread scope value that wins when set, and one
 * atomic default behind it.
 */
#include "platform/PlainCode.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
bool PlainFromEnvironment()
{
    const char* pszValue = std::getenv("CORVALA_PLAIN");
    return pszValue && std::strcmp(pszValue, "1") == 0;
}

std::atomic<bool>& DefaultPlain()
{
    // Built on first use, so the environment is read once and later changes to it go unnoticed.
    static std::atomic<bool> bPlain{PlainFromEnvironment()};
    return bPlain;
}

// -1: no scope on this thread; 0 or 1: the scope's choice.
thread_local int t_nScopedPlain = -1;
} // namespace

bool UsePlainCode()
{
    return t_nScopedPlain >= 0 ? t_nScopedPlain == 1 : DefaultPlain().load(std::memory_order_relaxed);
}

void SetDefaultPlainCode(bool bPlain) { DefaultPlain().store(bPlain, std::memory_order_relaxed); }

CPlainCodeScope::CPlainCodeScope(bool bPlain) : m_nPrevious(t_nScopedPlain) { t_nScopedPlain = bPlain ? 1 : 0; }

// Putting back the saved value, not -1, lets scopes nest.
CPlainCodeScope::~CPlainCodeScope() { t_nScopedPlain = m_nPrevious; }
