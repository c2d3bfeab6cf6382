/*
 * Answers whether to apply the EXIF orientation: a thread's override, if set, wins over the atomic
 * process-wide default.
 */
#include "io/ImageReadOptions.h"

#include <atomic>

namespace {
std::atomic<bool> g_bAutoOrient{true};
thread_local int t_nOverride = -1; // -1: the default, else 0 or 1
} // namespace

bool AutoOrientImages() { return t_nOverride < 0 ? g_bAutoOrient.load() : t_nOverride != 0; }
void SetAutoOrientDefault(bool bAutoOrient) { g_bAutoOrient.store(bAutoOrient); }

// Keeping the previous value, not just -1, lets scopes nest.
CAutoOrientScope::CAutoOrientScope(bool bAutoOrient) : m_nPrevious(t_nOverride) { t_nOverride = bAutoOrient ? 1 : 0; }
CAutoOrientScope::~CAutoOrientScope() { t_nOverride = m_nPrevious; }
