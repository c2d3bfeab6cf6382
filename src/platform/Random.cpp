/*
 * Seeds from whole seconds, so calls within one second return the same value.
 */
#include "platform/Random.h"

#include <ctime>

std::uint32_t ClockSeed() { return std::uint32_t(std::time(nullptr)); }
