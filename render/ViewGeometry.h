// Boxes against what a view can see. Depth-pass counting is right only while a shadow volume
// cannot reach the eye's near-plane rectangle: a volume that the near plane cuts is entered
// before the first fragment is drawn, and its count is lost. Drawing may leave out what lies
// outside the view's frustum. Every test here is conservative: it may say "may touch" or "may
// be seen" of a box that is not, never the other way round.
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

// The eye's world position for a viewing matrix (world to eye, rotation and translation):
// -R^T t.
Vec3 EyeOf(const float view[16]);

// The world-space box of a mesh's local bounds taken through its matrix (all eight corners).
void WorldBounds(const float matrix[16], const Vec3& lowest, const Vec3& highest, Vec3& worldLowest,
                 Vec3& worldHighest);

// Whether the box [lowest, highest], swept `length` units along the unit vector `travel`,
// may touch the rectangle (separating axes; a margin of a thousandth of the box's size).
bool SweptBoxMayTouch(const Vec3& lowest, const Vec3& highest, const Vec3& travel, float length,
                      const NearRectangle& near);

// Whether the shadow frustum of the box [lowest, highest] from a point light at `light` (the
// rays from the light through the box, beyond it) may touch the rectangle: by the box's
// bounding sphere, the cone from the light round it, and the rectangle's bounding sphere. A
// light inside the sphere may touch anything.
bool ShadowFrustumMayTouch(const Vec3& lowest, const Vec3& highest, const Vec3& light,
                           const NearRectangle& near);

// Whether a cone from `apex` along the unit vector `axis`, `halfAngle` radians wide (below
// pi / 2), and no longer than `length`, may meet the box [lowest, highest] (by its bounding
// sphere).
bool ConeMayMeetBox(const Vec3& apex, const Vec3& axis, double halfAngle, double length,
                    const Vec3& lowest, const Vec3& highest);

// The six planes of a view's frustum in world coordinates, from projection x view
// (column-major): a point p is inside when a x + b y + c z + d >= 0 for all six (a, b, c, d).
struct Frustum {
    double planes[6][4];
    double clip[16];  // projection x view, column-major
};
Frustum FrustumOf(const float view[16], const float projection[16]);
// Whether any point of the box [lowest, highest] may lie inside the frustum.
bool BoxMayBeInView(const Frustum& frustum, const Vec3& lowest, const Vec3& highest);

// Whether the box [lowest, highest], swept `length` units along the unit vector `travel`, may
// meet the box [otherLowest, otherHighest] (separating axes).
bool SweptBoxMeetsBox(const Vec3& lowest, const Vec3& highest, const Vec3& travel, float length,
                      const Vec3& otherLowest, const Vec3& otherHighest);

// The window rectangle (x, y, width, height) that holds the projection of the part of the box
// [lowest, highest] beyond the near plane, through clip = projection x view (column-major) onto
// a viewport of width x height at (0, 0), a pixel wider on every side and clamped to the
// viewport; empty for a box wholly on the eye's side of the near plane. False only for a
// projection without a near plane.
bool ScreenRectangleOf(const double clip[16], int width, int height, const Vec3& lowest,
                       const Vec3& highest, int rectangle[4]);

// The greatest distance in front of the eye (eye-space -z, view column-major) of any point of
// the box [lowest, highest] swept `length` units along `travel`.
double FarthestDepth(const float view[16], const Vec3& lowest, const Vec3& highest,
                     const Vec3& travel, float length);

// Whether the point at infinity along `direction` (where lines of that direction meet in the
// picture) lies in front of the eye and within the view's window, through a viewing matrix and
// a projection, both column-major.
bool DirectionVanishesInView(const float view[16], const float projection[16],
                             const Vec3& direction);
