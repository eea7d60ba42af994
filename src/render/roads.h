#pragma once
// The roads of the location view; created and deleted by the Game. Filled in by the rendering work.

class Roads {
public:
    Roads();          // registers the singleton
    virtual ~Roads(); // clears it
    Roads(const Roads&) = delete;
    Roads& operator=(const Roads&) = delete;
};

Roads* GetRoads();
