#pragma once

namespace engine {
class Transform;
} // namespace engine

class FrontendUIController;

/// Builds the shop, settings, more-games, comic and pop-up screens of the menu scene under the
/// menu canvas and puts them in the controller's slots. The pop-up is made last, so it draws over
/// every other screen.
void BuildFrontendScreens(engine::Transform& root, FrontendUIController& controller);

/// Adds --menu-screen NAME: the menu scene opens that screen (or pop-up) by itself shortly after
/// it starts, for screenshots and looking at a screen alone.
void RegisterFrontendScreenOptions();
