#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Facts about the device the game runs on.
class SystemInfo {
public:
    /// The device's unique identifier: a random (version 4) UUID such as
    /// "3f2a9c1e-7b4d-4e21-9a0f-5c6d7e8f9a0b", made on first use and kept in the preference store
    /// under DEVICE_ID_KEY (written at once, with whatever else is pending there), so it stays the
    /// same for this data folder. A stored id is kept as it is unless it is empty or not printable
    /// text, in which case a new one replaces it with a warning. Main thread only.
    static std::string deviceUniqueIdentifier();

    static constexpr std::string_view DEVICE_ID_KEY = "deviceUniqueIdentifier";
};

} // namespace engine
