#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Services::RemoteConfigs {

/// A source of remote values delivered as a filled record of type T.
template <class T> class IRemoteConfig {
public:
    using CompleteCallback = std::function<void(const T&)>;
    using ErrorCallback = std::function<void(const std::string&)>;

    virtual ~IRemoteConfig() = default;

    /// Asks for the remote values. defaultData (a new T when absent) gives the values of keys the
    /// service has no remote value for. Exactly one of the callbacks is called, on the main thread,
    /// or neither when the service reports the fetch as pending or refused without an error.
    virtual void GetRemotes(std::optional<T> defaultData, CompleteCallback onCompleteCallback,
                            ErrorCallback OnErrorCallback) = 0;
};

} // namespace Services::RemoteConfigs
