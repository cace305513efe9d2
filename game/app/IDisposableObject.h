#pragma once

#include <memory>

namespace ZorvGames::Utilities {

/// A validity token for long waits: the waiter checks it at every step and stops once it was
/// disposed.
class IDisposableObject {
public:
    void Dispose() { _valid = false; }
    bool valid() const { return _valid; }

    /// True only for an existing token that was not disposed.
    static bool IsValid(const IDisposableObject* refToCheck) {
        return refToCheck != nullptr && refToCheck->_valid;
    }
    static bool IsValid(const std::shared_ptr<IDisposableObject>& refToCheck) {
        return IsValid(refToCheck.get());
    }

private:
    bool _valid = true;
};

} // namespace ZorvGames::Utilities
