// Whether a shadow volume can reach the eye's near-plane rectangle. Depth-pass counting is right
// only while it cannot: a volume that the near plane cuts is entered before the first fragment
// is drawn, and its count is lost. The test is conservative: it may say "may touch" for a
// volume that does not, never the other way round.
#pragma once

#include "scene/SceneObject.h"

// The near-plane rectangle of a view in world coordinates: its centre and the vectors from the
// centre to the middle of its right and top sides.
struct NearRectangle {
    Vec3 centre;
    Vec3 halfRight;
    Vec3 halfUp;
};

// For a viewing matrix (world to eye, rotation and translation) and a symmetric perspective
// projection, both column-major as OpenGL keeps them.
NearRectangle NearRectangleOf(const float view[16], const float projection[16]);

// The world-space box of a mesh's local bounds taken through its matrix (all eight corners).
void WorldBounds(const float matrix[16], const Vec3& lowest, const Vec3& highest,
                 Vec3& worldLowest, Vec3& worldHighest);

// Whether the box [lowest, highest], swept `length` units along the unit vector `travel`,
// may touch the rectangle (separating axes; a margin of a thousandth of the box's size).
bool SweptBoxMayTouch(const Vec3& lowest, const Vec3& highest, const Vec3& travel, float length,
                      const NearRectangle& near);
