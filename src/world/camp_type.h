#pragma once
// What setting up a camp costs the player: the map popup's offer, the build list's camp button and
// the order itself all read it here.
inline constexpr float CAMP_COST = 10000.0f;
