#pragma once

#include "engine/core/Result.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Opens links in the desktop's browser or store app (what a phone's "open URL" does). Main
/// thread only.
class Links {
public:
    /// Starts a program from an argument vector; the default runs it from PATH (RunProgram).
    using Launcher = std::function<Status(const std::vector<std::string>& argv)>;

    /// Opens an http, https or market link with `xdg-open <url>`, passed as one argument and never
    /// through a shell. A link with another scheme (file:, javascript:, ...) or characters that
    /// do not belong in it is refused with a warning; so is a failed launch. Either way the error
    /// comes back, so callers can fall back (a desktop has no store app for market links).
    static Status OpenURL(std::string_view url);
    /// The check OpenURL makes: the scheme is http, https or market with something after "//";
    /// every character is one a link may hold (RFC 3986, with valid %-escapes), except the
    /// shell-active $ ; ( ) ' ! which links here never need; at most 4096 characters.
    static Status CheckURL(std::string_view url);

    /// Replaces the launcher (tests); an empty function restores the default.
    static void SetLauncher(Launcher launcher);

    /// The default launcher: starts argv[0] (looked up in PATH) with posix_spawn, stdin from
    /// /dev/null, and waits up to LAUNCH_WAIT_SECONDS for it to exit: exit status 0 is success,
    /// another status or a signal is an error naming it. A program still running then (a browser
    /// kept in the foreground) counts as launched and is reaped in the background.
    static Status RunProgram(const std::vector<std::string>& argv);
    static constexpr double LAUNCH_WAIT_SECONDS = 2.0;
    static constexpr std::size_t MAX_URL_LENGTH = 4096;
};

} // namespace engine
