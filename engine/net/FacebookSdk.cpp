/*
 * Remembers in one plain flag that start-up was requested, so Init logs once until Reset clears
 * the flag.
 */
#include "engine/net/FacebookSdk.h"

#include "engine/core/Log.h"

namespace engine {
namespace {
bool g_initialized = false;
} // namespace

void FacebookSdk::Init() {
    if (g_initialized)
        return;
    g_initialized = true;
    Log::Info("FacebookSdk: initialised (no social network SDK on this platform)");
}

bool FacebookSdk::isInitialized() { return g_initialized; }

void FacebookSdk::Reset() { g_initialized = false; }

} // namespace engine
