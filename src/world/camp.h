#pragma once
// A bandit camp on the world map. Tribute, raids and the monthly growth are filled in by the
// bandit-camp work.

#include "world/loc.h"

class Camp : public CLoc {
public:
    int MarkerKind() const override { return 4; }
    void UpdateMonthly() override {}
    int TypeId() const override { return SAVE_CAMP; }
    void Serialize(SArc& archive) override;

    int GetStrength() const { return level + 5; }

    int level = 0;
    bool tributeDemanded = false;
    bool tributePaid = false;
};
