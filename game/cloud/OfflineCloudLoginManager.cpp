/*
 * Chooses the login manager in use through a replaceable lookup function, and supplies the
 * fallback that reports no connection and only counts and logs sign-ins.
 */
#include "game/cloud/OfflineCloudLoginManager.h"

#include "engine/core/Log.h"
#include "engine/net/SystemInfo.h"

#include <memory>

namespace ZorvGames::PlayerSystem::Firebase {
namespace {

std::function<ICloudLoginManager*()>& Lookup() {
    static std::function<ICloudLoginManager*()> lookup;
    return lookup;
}

} // namespace

ICloudLoginManager& ICloudLoginManager::Current() {
    // The lookup is asked on each call, so its answer may change, and a null one falls through to
    // the offline manager.
    if (Lookup())
        if (ICloudLoginManager* m = Lookup()())
            return *m;
    static OfflineCloudLoginManager offline;
    return offline;
}

void ICloudLoginManager::SetLookup(std::function<ICloudLoginManager*()> lookup) {
    Lookup() = std::move(lookup);
}

std::string OfflineCloudLoginManager::GetSocialUserId() {
    return engine::SystemInfo::deviceUniqueIdentifier();
}

void OfflineCloudLoginManager::SignIn(const std::string&) {
    ++_signInCalls;
    engine::Log::Warning(" no Internet!");
}

} // namespace ZorvGames::PlayerSystem::Firebase
