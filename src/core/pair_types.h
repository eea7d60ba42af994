#pragma once
// Two-number value types shared by every folder that places things on the screen: pixel positions
// and sizes of the UI virtual screen, drawing units of the 2D layer.

struct IntPair {
    int x = 0;
    int y = 0;
};

struct FloatPair {
    float x = 0.0f;
    float y = 0.0f;
};
