#pragma once
// The per-user campaign profile: scores, upgrade points and play time. Reading and writing the
// profile file is filled in by the missions work.

class CampaignProfile {
public:
    CampaignProfile(); // registers the global (and reads the profile once the file work lands)
    ~CampaignProfile();
    CampaignProfile(const CampaignProfile&) = delete;
    CampaignProfile& operator=(const CampaignProfile&) = delete;

    void AddPlayTime(float wholeSeconds) { playSeconds += double(wholeSeconds); }
    // Writes the profile; true on success. Nothing is written until the profile file work lands.
    bool Save() { return false; }

    double playSeconds = 0.0;
};

CampaignProfile* GetCampaignProfile();
