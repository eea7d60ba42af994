#pragma once
// Handles to objects the render context owns: models of the model cache and render items (a
// model with its materials). Any folder may hold one; only rendering turns it into the object.
// A default handle names nothing.

struct ModelHandle {
    int index = -1;
    bool Valid() const { return index >= 0; }
    friend bool operator==(const ModelHandle&, const ModelHandle&) = default;
};

struct RenderItemHandle {
    int index = -1;
    bool Valid() const { return index >= 0; }
    friend bool operator==(const RenderItemHandle&, const RenderItemHandle&) = default;
};
