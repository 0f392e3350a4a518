/*
 * Recomputes the shadow mask of the frame last drawn and scores a stencil against it.
 * CheckGroundShadow passes the scene's light to CheckShadowOf, which reads the live GL state, so
 * call it before the camera, projection or depth buffer changes. LookFromTo aims the free camera
 * for such frames.
 */
#include "tests/demo/ShadowCheck.h"

#include <GL/gl.h>

#include <cmath>

#include "demo/Composition.h"

namespace demotest {

ShadowCheck CheckGroundShadow(const std::vector<std::uint8_t>& stencil,
                              const std::vector<const Mesh*>& casters, bool groundOnly) {
    return CheckShadowOf(sceneLight, stencil, casters, groundOnly);
}

ShadowCheck CheckShadowOf(Light& light, const std::vector<std::uint8_t>& stencil,
                          const std::vector<const Mesh*>& casters, bool groundOnly) {
    ShadowCheck check;
    // Reload the view alone, so that un-projected points come out in world space; the modelview
    // matrix stays replaced afterwards.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    activeCamera->ApplyTransform();
    int viewport[4];
    double projection[16];
    double modelview[16];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    check.ground = testsupport::UnprojectDepth(viewport, projection, modelview);

    // The ground lies within 0.25 of y = -5; the box and the fighter are far above it.
    for (std::size_t i = 0; i < check.ground.valid.size(); ++i) {
        // Clearing the flag drops the pixel from the count: a point at y = -4 goes, one at -4.75
        // stays.
        if (groundOnly && check.ground.valid[i] && check.ground.points[i].y > -4.5f) {
            check.ground.valid[i] = 0;
        }
        check.groundPixels += check.ground.valid[i];
    }

    std::vector<testsupport::Occluder> occluders;
    for (const Mesh* mesh : casters) occluders.push_back(testsupport::MakeOccluder(*mesh));
    // Addresses are taken only once occluders is full, since push_back may move its elements.
    std::vector<const testsupport::Occluder*> pointers;
    for (const testsupport::Occluder& o : occluders) pointers.push_back(&o);
    check.expected =
        light.positional
            ? testsupport::ShadowMaskFromPoint(check.ground, light.GetPosition(), pointers)
            : testsupport::ShadowMask(check.ground, light.GetPosition(), pointers);
    check.agreement = testsupport::CompareMasks(stencil, check.expected, check.ground, 1);
    return check;
}

void LookFromTo(const Vec3& eye, const Vec3& target) {
    const Vec3 d(target.x - eye.x, target.y - eye.y, target.z - eye.z);
    // The eye and target must differ: a zero length makes the pitch NaN.
    const double length = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    constexpr double kDegrees = 180.0 / 3.14159265358979323846;
    const double pitch = -std::asin(d.y / length) * kDegrees;
    // Yaw is 0 towards -z and 90 towards +x.
    const double yaw = std::atan2(d.x, -d.z) * kDegrees;
    PlaceFreeCamera(eye.x, eye.y, eye.z, float(yaw), float(pitch));
}

}  // namespace demotest
