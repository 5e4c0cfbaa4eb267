// The keys under which the game keeps its records in the preferences store.
#pragma once

#include <string_view>

namespace gt::records {

/// The best score of all games (written at time-up when beaten).
inline constexpr std::string_view kHighScore = "HighScore";
/// The best level reached (written at time-up when beaten).
inline constexpr std::string_view kHighLevel = "HighLevel";
/// The score of the last finished game.
inline constexpr std::string_view kLastScore = "LastScore";
/// 1 once the tutorial panel has been dismissed; it is shown only before the first game.
inline constexpr std::string_view kTutorial = "Tutorial";

}  // namespace gt::records
