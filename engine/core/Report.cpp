/*
 * Builds the run report as one JSON object from three layers: values read from the engine at that
 * moment, fields stored beforehand, and callbacks run during the build. Stored fields and
 * callbacks sit in two function-local statics, created on first use, and last until replaced,
 * removed or cleared.
 */
#include "engine/core/Report.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/io/Paths.h"

namespace engine {
namespace {
Json& Fields() {
    static Json fields = Json::object();
    return fields;
}

std::map<std::string, std::function<Json()>>& Providers() {
    static std::map<std::string, std::function<Json()>> providers;
    return providers;
}
} // namespace

void Report::Set(const std::string& key, Json value) { Fields()[key] = std::move(value); }

Json Report::Build() {
    Json r = Json::object();
    r["frames"] = Time::frameCount();
    r["simulatedSeconds"] = Time::unscaledTime();
    r["gameSeconds"] = Time::time();
    // GetActiveScene makes an unnamed scene when none is active, so the name is then empty.
    r["scene"] = SceneManager::GetActiveScene().name();
    // Which copy of the game's data the run used: installed, the environment's or a source tree.
    r["assetsDir"] = Paths::AssetsDir().string();
    r["assetsFrom"] = Paths::AssetsOrigin();
    r["warnings"] = Log::warningCount();
    r["errors"] = Log::errorCount();
    r["firstWarnings"] = Log::firstWarnings();
    r["firstErrors"] = Log::firstErrors();
    // Later layers win on an equal key: a stored field "scene" replaces the name written above,
    // and a provider replaces both.
    for (auto it = Fields().begin(); it != Fields().end(); ++it)
        r[it.key()] = it.value();
    for (const auto& [key, provider] : Providers())
        if (provider)
            r[key] = provider();
    return r;
}

void Report::SetProvider(const std::string& key, std::function<Json()> provider) {
    Providers()[key] = std::move(provider);
}

void Report::RemoveProvider(const std::string& key) { Providers().erase(key); }

void Report::Clear() {
    Fields() = Json::object();
    Providers().clear();
}

} // namespace engine
