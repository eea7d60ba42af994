#include "missions/campaign_profile.h"

namespace {
CampaignProfile* g_profile = nullptr;
}

CampaignProfile::CampaignProfile() { g_profile = this; }
CampaignProfile::~CampaignProfile() {
    if (g_profile == this) g_profile = nullptr;
}
CampaignProfile* GetCampaignProfile() { return g_profile; }
