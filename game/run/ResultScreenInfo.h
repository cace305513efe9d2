#pragma once

/// What the result screen shows at the end of a run.
struct ResultScreenInfo {
    int CurrentScore = 0;
    int BestScore = 0;
    /// The coin balance after this run's coins were added.
    int CurrentCoins = 0;
};
