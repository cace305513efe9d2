/*
 * Keeps one process-wide log state behind a mutex and prints through spdlog. Debug, Info, Warning
 * and Error funnel into Write, which counts warnings and errors, hands the line to the registered
 * captures and then prints it if its level is high enough. A LogCapture puts itself on the state's
 * list when built and shares the state's mutex for its own lines. That mutex is not recursive, so
 * code that holds it must not log.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {

// Guarded by its mutex. The captures are plain pointers, not owned; each LogCapture takes itself
// out in its destructor.
struct LogState {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    LogLevel level = LogLevel::Info;
    std::size_t warnings = 0;
    std::size_t errors = 0;
    std::vector<std::string> firstWarnings;
    std::vector<std::string> firstErrors;
    std::vector<LogCapture*> captures;
};

LogState& State() {
    static LogState state;
    return state;
}

// Call with the mutex held, as the first call creates the logger. spdlog's registry refuses a
// second logger of the same name, so it is made once and kept.
spdlog::logger& Logger(LogState& s) {
    if (!s.logger) {
        s.logger = spdlog::stderr_color_mt("pawbolt");
        s.logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        // Lets every level through spdlog, which leaves the check in Write as the filter.
        s.logger->set_level(spdlog::level::trace);
    }
    return *s.logger;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return spdlog::level::debug;
    case LogLevel::Info:
        return spdlog::level::info;
    case LogLevel::Warning:
        return spdlog::level::warn;
    case LogLevel::Error:
        return spdlog::level::err;
    case LogLevel::Off:
        break;
    }
    return spdlog::level::off;
}

} // namespace

void Log::Debug(std::string_view text) { Write(LogLevel::Debug, text); }
void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (level == LogLevel::Warning) {
        ++s.warnings;
        // Past the limit the count goes on but texts are dropped: 12 warnings give a count of 12
        // and 10 texts.
        if (s.firstWarnings.size() < kKeptTexts)
            s.firstWarnings.emplace_back(text);
    } else if (level == LogLevel::Error) {
        ++s.errors;
        if (s.firstErrors.size() < kKeptTexts)
            s.firstErrors.emplace_back(text);
    }
    // Runs before the level check, so a capture's content does not depend on SetLevel.
    for (LogCapture* capture : s.captures)
        capture->Add(level, text);
    // Levels compare by number: at Warning (2), Info (1) is dropped and Error (3) is printed. The
    // text is passed as an argument, so braces in it are not read as format fields.
    if (level >= s.level && level != LogLevel::Off)
        Logger(s).log(ToSpd(level), "{}", text);
}

void Log::SetLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().level = level;
}

bool Log::SetFile(const std::filesystem::path& file) {
    // Carries the reason out of the locked block: Warning takes the same mutex and would deadlock
    // inside it.
    std::string why;
    {
        LogState& s = State();
        std::lock_guard lock(s.mutex);
        try {
            std::error_code ec;
            // An error here is ignored; if the folder really is missing, opening the sink throws
            // and the catch below reports it.
            std::filesystem::create_directories(file.parent_path(), ec);
            auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), true);
            // The sink needs its own pattern, since the one set in Logger reached just the sinks
            // present at that time.
            sink->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
            // Joins the sinks already there, so terminal output goes on and a second call adds
            // another file.
            Logger(s).sinks().push_back(std::move(sink));
            return true;
        } catch (const std::exception& e) {
            why = e.what();
        }
    }
    Warning("the log file '" + file.string() + "' cannot be written (" + why +
            "); the log goes to the terminal only");
    return false;
}

LogLevel Log::level() {
    std::lock_guard lock(State().mutex);
    return State().level;
}

// The match is exact and case-sensitive, and out stays untouched on failure, so a caller can
// preset a default.
bool Log::ParseLevel(std::string_view name, LogLevel& out) {
    static constexpr std::pair<std::string_view, LogLevel> kNames[] = {
        {"debug", LogLevel::Debug},  {"info", LogLevel::Info},   {"warning", LogLevel::Warning},
        {"warn", LogLevel::Warning}, {"error", LogLevel::Error}, {"off", LogLevel::Off}};
    for (const auto& [n, l] : kNames) {
        if (n == name) {
            out = l;
            return true;
        }
    }
    return false;
}

std::size_t Log::warningCount() {
    std::lock_guard lock(State().mutex);
    return State().warnings;
}

std::size_t Log::errorCount() {
    std::lock_guard lock(State().mutex);
    return State().errors;
}

// Returns a copy made under the lock, so the caller can read it while other threads log.
std::vector<std::string> Log::firstWarnings() {
    std::lock_guard lock(State().mutex);
    return State().firstWarnings;
}

std::vector<std::string> Log::firstErrors() {
    std::lock_guard lock(State().mutex);
    return State().firstErrors;
}

// The level, the sinks and the captures stay as they are.
void Log::ResetCounts() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.warnings = s.errors = 0;
    s.firstWarnings.clear();
    s.firstErrors.clear();
}

LogCapture::LogCapture() {
    std::lock_guard lock(State().mutex);
    State().captures.push_back(this);
}

// Waits for the lock, so a Write on another thread has finished with this capture before its lines
// go away.
LogCapture::~LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

// Takes no lock, because Write calls it with the mutex already held.
void LogCapture::Add(LogLevel level, std::string_view text) { _lines.push_back({level, std::string(text)}); }

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(State().mutex);
    return _lines;
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(State().mutex);
    return std::any_of(_lines.begin(), _lines.end(),
                       [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(State().mutex);
    // Both tests must hold for the same line.
    return std::any_of(_lines.begin(), _lines.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(text) != std::string::npos;
    });
}

std::size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(State().mutex);
    return static_cast<std::size_t>(
        std::count_if(_lines.begin(), _lines.end(), [&](const LogLine& l) { return l.level == level; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(State().mutex);
    _lines.clear();
}

} // namespace engine
