#pragma once
// The application-side holder of the Game and its HUD (start-up state 5 to shutdown).

class Main {
public:
    // Creates the Game and the HUD, starts mission 0 behind the title menu.
    Main();
    // Deletes the Game.
    ~Main();
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;
};

Main* GetMain();
