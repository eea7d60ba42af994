/*
 * Turns readings of a millisecond timer into per-frame steps for game days, animation and a slower
 * second clock, scaled by the effective speed level. UpdateGameClock does this once per frame and
 * stores the results in one shared ClockState; the getters only hand them out, so they hold still
 * until the next update. A pause, Tab or the chosen level picks the factors, and Ease softens
 * large upward jumps. The timer and the two queries are replaceable function pointers that are
 * never null.
 */
#include "world/game_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/app/keys.h"
#include "world/game.h"

namespace {

// Factors by effective speed level 0-3. Game days per real second are the game factor x 0.5.
constexpr float kGameFactor[4] = {0.0f, 0.5f, 5.0f, 150.0f};
constexpr float kAnimFactor[4] = {0.0f, 1.0f, 1.5f, 2.0f};
constexpr float kSecondFactor[4] = {0.0f, 0.1f, 1.0f, 4.0f};
constexpr double kClockWrap = 18000.0;

uint32_t SteadyMilliseconds() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool FrameworkKeyHeld(int vk) { return IsKeyHeldVk(vk); }
bool NothingHoldsTime() { return false; }

struct ClockState {
    float frameSeconds = 0.0f;
    float gameDelta = 0.0f;
    float animDelta = 0.0f;
    float secondDelta = 0.0f;
    double animClock = 0.0;
    double secondClock = 0.0;
    int animPhase = 0;
    bool phaseChanged = false;
    float freeze = 0.0f;
    float easedGame = 0.0f;
    float easedAnim = 0.0f;
    float easedSecond = 0.0f;
    int chosenLevel = 1;
    bool oneShot = false;
    bool haveReading = false;
    uint32_t lastReading = 0;
};

ClockState g_clock;
MillisecondTimer g_timer = SteadyMilliseconds;
KeyHeldQuery g_keyHeld = FrameworkKeyHeld;
InterfaceHoldQuery g_interfaceHolds = NothingHoldsTime;

// Speeds climb gently to the fastest level so a jump does not throw the world forward in one
// frame; slower targets (and everything under 30) are taken at once.
float Ease(float& current, float target, float frameSeconds) {
    if (target < current || target < 30.0f) {
        current = target;
    } else {
        // From 0.5 towards 150 the base is 30, and a 0.1 s frame gives about 30.3. Growth is 10
        // percent per real second, so 150 is reached after about 17 seconds.
        const float base = std::max(current, target / 5.0f);
        current = base * std::pow(1.1f, frameSeconds);
        if (current > target) current = target;
    }
    return current;
}

} // namespace

void SetGameSpeed(int level) {
    if (level == 4) {
        g_clock.chosenLevel = 3;
        g_clock.oneShot = true;
    } else {
        g_clock.chosenLevel = level;
        g_clock.oneShot = false;
    }
}

int GetChosenGameSpeed() { return g_clock.chosenLevel; }

bool IsGamePaused() {
    if (const Game* game = GetGame(); game && game->orderMode != ORDER_NONE) return true;
    return g_interfaceHolds();
}

int GetGameSpeed() {
    if (IsGamePaused()) return 0;
    if (g_keyHeld(vk::Tab)) return 3;
    const int level = g_clock.chosenLevel;
    return (level < 0) ? 0 : (level > 3 ? 3 : level);
}

void EndFastForward() {
    if (g_clock.oneShot) SetGameSpeed(1);
}

void FreezeGameTime() { g_clock.freeze = 0.1f; }

void UpdateGameClock() {
    ClockState& c = g_clock;
    const uint32_t now = g_timer();
    // The first call only takes a reading: elapsed is 0 and no clock moves.
    if (!c.haveReading) {
        c.lastReading = now;
        c.haveReading = true;
    }
    // Unsigned difference: a wrap of the 32-bit millisecond timer still gives the true step.
    const uint32_t elapsed = now - c.lastReading;
    c.lastReading = now;
    c.frameSeconds = float(elapsed) * 0.001f;
    if (c.frameSeconds > 10.0f) c.frameSeconds = 10.0f;
    const float fs = c.frameSeconds;

    c.gameDelta = Ease(c.easedGame, kGameFactor[GetGameSpeed()], fs) * fs;
    // The whole frame's game step is dropped even when less freeze than frame time is left. Easing
    // has already run, and the other two clocks go on.
    if (c.freeze > 0.0f) {
        c.freeze -= fs;
        c.gameDelta = 0.0f;
    }
    c.animDelta = Ease(c.easedAnim, kAnimFactor[GetGameSpeed()], fs) * fs;
    c.secondDelta = Ease(c.easedSecond, kSecondFactor[GetGameSpeed()], fs) * fs;

    c.animClock += c.animDelta;
    // One subtraction is enough: a step is at most 10 s x 2, and 10 s x 4 for the second clock.
    if (c.animClock > kClockWrap) c.animClock -= kClockWrap;
    c.secondClock += c.secondDelta;
    if (c.secondClock > kClockWrap) c.secondClock -= kClockWrap;

    // A clock of 10 gives 500, so phase 140. The wrap at 18000 is 2500 full turns of 360, so the
    // phase does not jump there.
    const int phase = int(std::fmod(c.animClock * 50.0, 360.0));
    c.phaseChanged = phase != c.animPhase;
    c.animPhase = phase;
}

float GetFrameSeconds() { return g_clock.frameSeconds; }
float GetGameDelta() { return g_clock.gameDelta; }
float GetAnimDelta() { return g_clock.animDelta; }
float GetSecondDelta() { return g_clock.secondDelta; }
double GetAnimTime() { return g_clock.animClock; }
double GetSlowTime() { return g_clock.secondClock; }
int GetAnimPhase() { return g_clock.animPhase; }
bool IsAnimPhaseChanged() { return g_clock.phaseChanged; }

// Chapter 1 gives day 47, chapter 2 day 94.
int MissionStartDay(int chapter) { return int((uint32_t(chapter) * 127334567u) % 360u); }

void SetGameClockTimer(MillisecondTimer timer) { g_timer = timer ? timer : SteadyMilliseconds; }
void SetGameClockKeyQuery(KeyHeldQuery query) { g_keyHeld = query ? query : FrameworkKeyHeld; }
void SetInterfaceHoldQuery(InterfaceHoldQuery query) {
    g_interfaceHolds = query ? query : NothingHoldsTime;
}

// An installed timer or query stays, as it lives outside ClockState.
void ResetGameClockState() { g_clock = ClockState{}; }
