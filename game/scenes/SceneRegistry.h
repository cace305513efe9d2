#pragma once

/// Registers every scene builder of the game with the engine's scene manager.
void RegisterGameScenes();

/// Adds the game's own command-line options (--skin N, --autoplay, --check-patterns, ...).
void RegisterGameOptions();
