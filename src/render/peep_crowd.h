#pragma once
// The walkers of the location view.

class CPeepCrowd {
public:
    static constexpr int kCapacity = 1024;

    // Registers the instance; room for 1024 walkers, none walking.
    CPeepCrowd();
    // Virtual: the application root deletes whatever stands registered, a derived one included.
    virtual ~CPeepCrowd();
    CPeepCrowd(const CPeepCrowd&) = delete;
    CPeepCrowd& operator=(const CPeepCrowd&) = delete;

    void Clear();
    // Per tick with the game's day step.
    void Update(float days);

    int Count() const { return m_count; }

private:
    int m_count = 0;
};

CPeepCrowd* GetPeepCrowd();
