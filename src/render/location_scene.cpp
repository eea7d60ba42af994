#include "render/location_scene.h"

unsigned char RenderLocationSceneRebuild = 0;
