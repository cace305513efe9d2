#include "engine/core/Report.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
Json& Fields() {
    static Json fields = Json::object();
    return fields;
}
} // namespace

void Report::Set(const std::string& key, Json value) { Fields()[key] = std::move(value); }

Json Report::Build() {
    Json r = Json::object();
    r["frames"] = Time::frameCount();
    r["simulatedSeconds"] = Time::unscaledTime();
    r["gameSeconds"] = Time::time();
    r["scene"] = SceneManager::GetActiveScene().name();
    r["warnings"] = Log::warningCount();
    r["errors"] = Log::errorCount();
    r["firstWarnings"] = Log::firstWarnings();
    r["firstErrors"] = Log::firstErrors();
    for (auto it = Fields().begin(); it != Fields().end(); ++it)
        r[it.key()] = it.value();
    return r;
}

void Report::Clear() { Fields() = Json::object(); }

} // namespace engine
