#pragma once

/// The kinds of obstacle; the hit effect depends on it.
enum class ObstacleType : int {
    TrashBinObstacle = 0,
    HydrantObstacle = 1,
    TreeObstacle = 2,
    LampObstacle = 3,
    PlantObstacle = 4,
    SwingingObstacle = 5,
    MailBoxObstacle = 6,
    SignObstacle = 7,
};
