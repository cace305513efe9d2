/*
 * Formats a score into a local buffer and hands it to the label: 1200 shows as 1200, while 2.5
 * goes through %g.
 */
#include "game/run/Score.h"

#include "engine/ui/Text.h"

#include <cmath>
#include <cstdio>

void Score::SetScore(double currentScore) {
    if (!ScoreText)
        return;
    char buffer[64];
    if (std::trunc(currentScore) == currentScore && std::fabs(currentScore) < 1e15)
        std::snprintf(buffer, sizeof buffer, "%.0f", currentScore);
    else
        std::snprintf(buffer, sizeof buffer, "%g", currentScore);
    ScoreText->SetText(buffer);
}
