#pragma once
// The asset store's textures: a name and the texture slot its picture was loaded into. Pictures come
// from the asset folder through a loader the store is given, so the store also runs without a device.
#include <functional>
#include <string>

#include "assets/named_object_set.h"

// The asset folder of the store's pictures.
extern const char* const kUbfFolder;

class CSTexture : public CNamedObject {
public:
    using Loader = std::function<int(const std::string& path)>;

    explicit CSTexture(const Loader* loader = nullptr) : m_loader(loader) {}

    const char* GetClassName() const override { return "CTexture"; }
    // Loads the picture named after the texture; an empty name stays empty.
    void EndParse() override;

    int Slot = -1;         // derived: where the picture was loaded
    std::string ImagePath; // derived: the asset folder + name + ".BMP"

private:
    const Loader* m_loader; // not owned: the manager's loader
};

class CTextureManager : public CNamedObjectArray<CSTexture> {
public:
    // The default loader asks the game's texture list (slot -1 while there is none).
    CTextureManager();
    const char* GetClassName() const override { return "CTextureManager"; }
    std::unique_ptr<CSTexture> Create(const char* line) override;

    // The index of the first texture named exactly name, or 0 when there is none.
    int FindIndex(const std::string& name) const;

    // Replaces the picture loader (tests, tools).
    void SetLoader(CSTexture::Loader loader) { m_loader = std::move(loader); }

protected:
    std::unique_ptr<CSTexture> MakeNew() override { return std::make_unique<CSTexture>(&m_loader); }

private:
    CSTexture::Loader m_loader;
};
