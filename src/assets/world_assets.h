#pragma once
// The asset root: owns one store per asset kind and the editors, created by the application root
// before the device exists (so nothing here touches the device) and deleted at shutdown. Every store
// starts empty; stores are filled by reading UBF text (ubf_file.h reads and writes it on disk).
#include <memory>
#include <vector>

#include "assets/mesh.h"
#include "assets/ubf.h"

class CCoreUBF;
class CTextureManager;
class CActorProfileManager;
class CModelBuilder;
class CSkeletonBuilder;
class CAnimBuilder;
class CUVEditor;

class CWorld : public CUberFile {
public:
    // Registers the root, then creates the stores and editors in their fixed order.
    CWorld();
    ~CWorld() override;
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    const char* GetClassName() const override { return "CWorld"; }
    // Opens the block of the first registered store whose class name begins the line.
    bool ParseLine(UbfTextReader& reader, char* line) override;
    void Write(UbfTextWriter& writer) override;

    void Register(CCoreUBF* store) { m_stores.push_back(store); }
    const std::vector<CCoreUBF*>& Stores() const { return m_stores; }

private:
    std::vector<CCoreUBF*> m_stores; // not owned: the stores below, in registration order
    std::unique_ptr<CTextureManager> m_textures;
    std::unique_ptr<CActorProfileManager> m_profiles;
    std::unique_ptr<CModelBuilder> m_models;
    std::unique_ptr<CSkeletonBuilder> m_skeletons;
    std::unique_ptr<CAnimBuilder> m_anims;
    std::unique_ptr<CUVEditor> m_uvEditor;
};

// The asset root, or null.
CWorld* GetWorld();
// Deletes the asset root when it exists.
void DeleteWorld();

CTextureManager* GetTextureManager();
CActorProfileManager* GetActorProfileManager();
CModelBuilder* GetModelEditor();
CSkeletonBuilder* GetSkeletonEditor();
CAnimBuilder* GetAnimEditor();
CUVEditor* GetUVEditor();
// The model editor's neighbour table, or null without a model editor.
NeighbourTable* GetNeighbourTable();
