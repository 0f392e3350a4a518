// Judges a frame's stencil shadow independently: every visible ground point is un-projected
// from the depth buffer and a ray is cast from it towards the light against the casters'
// triangles; the stencil mask must agree with that away from shadow borders.
#pragma once

#include <cstdint>
#include <vector>

#include "mesh/Mesh.h"
#include "tests/support/RayCast.h"

namespace demotest {

struct ShadowCheck {
    testsupport::SurfacePoints ground;   // valid only at ground pixels
    std::vector<std::uint8_t> expected;  // 1 where the ray cast finds the ground point shadowed
    testsupport::MaskAgreement agreement;
    int groundPixels = 0;
};

// Reads the current depth buffer through activeCamera's view and the current projection and
// compares `stencil` (non-zero: shadowed) with the ray cast towards sceneLight against
// `casters`, over the ground pixels (surface points below y = -4.5), or over every drawn pixel
// (the casters' own faces too) when groundOnly is false.
ShadowCheck CheckGroundShadow(const std::vector<std::uint8_t>& stencil,
                              const std::vector<const Mesh*>& casters, bool groundOnly = true);
// The same towards `light`: along its direction, or to its position when it is positional.
ShadowCheck CheckShadowOf(Light& light, const std::vector<std::uint8_t>& stencil,
                          const std::vector<const Mesh*>& casters, bool groundOnly = true);

// Puts freeCamera's eye at `eye` looking at `target` (no roll).
void LookFromTo(const Vec3& eye, const Vec3& target);

}  // namespace demotest
