#pragma once

namespace engine {
class Transform;
} // namespace engine

class FrontendUIController;
class LeaderbordScreen;

/// Builds the leaderboard screen under the menu canvas: title, back button, the scrolling list
/// with its row template, the spinner and the notice with its retry button.
LeaderbordScreen* BuildLeaderbordScreen(engine::Transform& root, FrontendUIController& controller);
