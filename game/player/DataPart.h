#pragma once

#include <string>

namespace Player {

/// One changed top-level field of a player record, announced so that the cloud copy can be
/// updated field by field.
struct DataPart {
    /// Whose record changed.
    std::string UserId;
    /// A top-level key of the record, such as "Currencies".
    std::string FieldName;
    /// A key inside that field, or empty for the whole field.
    std::string SubFieldName;
    /// The new value as JSON text.
    std::string JsonData;
};

} // namespace Player
