#pragma once
// The model editor (the models' store and point, mirror and visibility operations on the current
// model) and the UV editor (welding and relaxing the current model's texture coordinates).
#include <utility>
#include <vector>

#include "assets/editor_state.h"
#include "assets/mesh.h"
#include "core/ray.h"

class CModelBuilder : public CActivityState, public CNamedObjectArray<CModel> {
public:
    // Editor view options read by index; none is ever switched on.
    enum ViewOption { SkipFacingAway = 3, BorderPointsOnly = 11, ViewOptionCount = 16 };

    CModelBuilder();

    const char* GetClassName() const override { return "CModelBuilder"; }
    std::unique_ptr<CModel> Create(const char* line) override;

    // The rectangle (x, y, w, h) of viewport i: two halves of the device viewport side by side.
    void Viewport(int i, int out[4]) const;
    int ViewportAt(PixelPos pixel) const;
    CRay PickRay(PixelPos pixel) const;
    // The nearest visible point to the ray, or -1.
    int PickPoint(const CRay& ray);

    void RemovePoint(int p);
    void Rebuild();
    void Hide();
    void UnhideAll();
    void DeleteMirrorHalf();
    void DeleteUnusedPoints();
    void Mirror();

    void Command(const std::string& name) override;

    bool Option(int index) const {
        return index >= 0 && index < ViewOptionCount && m_options[index];
    }
    NeighbourTable& Neighbours() { return m_neighbours; }
    void SetDevice(const EditorDevice* device) { m_device = device ? device : &m_defaultDevice; }
    const EditorDevice& Device() const { return *m_device; }

    Matrix ViewMatrix[2];
    Matrix ProjectionMatrix[2];

private:
    NeighbourTable m_neighbours; // derived from the current model
    bool m_options[ViewOptionCount] = {};
    EditorDevice m_defaultDevice;
    const EditorDevice* m_device = &m_defaultDevice;
};

class CUVEditor : public CActivityState {
public:
    // "O" welds the selection to its first coordinate; "R" switches relaxation.
    void KeyDown(int key) override;
    void Update(float seconds) override;
    void Command(const std::string& name) override;

    // One iteration of spreading coordinates in proportion to the surface.
    void RelaxStep();

    // (point, coordinate index) pairs; the first is the reference.
    std::vector<std::pair<int, int>> Selection;

private:
    std::vector<Vec2> m_offsets;
};
