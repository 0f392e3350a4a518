// The reading itself: Assimp, then our own merging, triangulation and checks. It runs in the
// reader process (import/ReaderMain.cpp), or in the caller's for measurements. Internal to
// import/.
#pragma once

#include <string>

#include "import/Reply.h"

namespace import {

// Reads path with Assimp and no post-processing: every mesh instance through its node's world
// transform into model (winding kept counter-clockwise under mirroring transforms), polygons
// triangulated by ear clipping (fan where that fails), faces that cannot be drawn counted in
// skippedFaces, the colour of the first material of the file's own. False with a reason (no
// file name) when Assimp refuses the file or no triangle is left. May throw std::bad_alloc.
bool ReadWithAssimp(const char* path, FlatModel& model, std::string& reason);

}  // namespace import
