#pragma once

#include <optional>
#include <string>

namespace ZorvGames::Utilities::Serializer {

/// Where a record is kept locally. The progress manager reaches the local store only through
/// this, so the storage can be swapped without touching it.
template <class T> class IDataSerializer {
public:
    virtual ~IDataSerializer() = default;

    /// The key (or name) the record is stored under.
    virtual std::string SaveName() const = 0;
    [[nodiscard]] virtual bool isSaveExist() const = 0;
    /// Stores the record durably. False when it could not reach storage (the reason is logged).
    virtual bool Save(const T& data) = 0;
    /// The stored record, or none when nothing usable is stored.
    virtual std::optional<T> Load() = 0;
    virtual void Delete() = 0;
};

} // namespace ZorvGames::Utilities::Serializer
