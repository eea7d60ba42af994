#pragma once
// The asset root: the named-object stores of the asset store and editors.
// Created by the application root before the device exists, so it must not
// touch the device.

class CWorld {
public:
    // Builds the asset root and registers its global.
    CWorld();
    ~CWorld();
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;
};

// The asset root, or null.
CWorld* GetWorld();
// Deletes the asset root when it exists.
void DeleteWorld();
