#pragma once

namespace Player {

/// What merging a cloud copy of the player record into the current one did.
enum class DataMergeResult : int {
    /// No cloud text (or none that could be read); nothing changed.
    EmptyData = 0,
    /// The local record is newer; nothing taken.
    LocalDataNewest = 1,
    /// Same account, cloud copy taken.
    CloudDataNewest = 2,
    /// Different account id; cloud copy taken.
    UserIDMismatch = 3,
};

} // namespace Player
