#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

/// One captured log line.
struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

/// The engine's log: lines go to stderr through spdlog. Warnings and errors are always counted and
/// their first few texts kept for the run report. Safe to call from any thread.
class Log {
public:
    static void Debug(std::string_view text);
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    /// Lines below this level are not printed (they are still captured by a LogCapture).
    static void SetLevel(LogLevel level);
    static LogLevel level();
    /// Also writes every printed line to this file (started afresh), creating its folder; false
    /// (with a warning) when it cannot be opened. Call before other threads log.
    static bool SetFile(const std::filesystem::path& file);
    /// Parses "debug", "info", "warning", "error" or "off".
    static bool ParseLevel(std::string_view name, LogLevel& out);

    static std::size_t warningCount();
    static std::size_t errorCount();
    /// The first texts of each kind, at most kKeptTexts of them.
    static std::vector<std::string> firstWarnings();
    static std::vector<std::string> firstErrors();
    /// Forgets the counts and kept texts (a new run, or a new test).
    static void ResetCounts();

    static constexpr std::size_t kKeptTexts = 10;
};

/// Records every line logged while it exists (for tests). Captures nest; each sees all lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    /// Whether a line of that level (or any level) contains the text.
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    std::size_t Count(LogLevel level) const;
    void Clear();

private:
    friend class Log;
    void Add(LogLevel level, std::string_view text);
    std::vector<LogLine> _lines;
};

} // namespace engine
