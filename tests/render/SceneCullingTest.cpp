// Culling what a frame cannot show: the faces a pass that changes only the light's diffuse
// colour may leave out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/SceneCulling.h"
#include "scene/Light.h"
#include "tests/mesh/Torus.h"

namespace {

// A face may be left out of a pass that changes only the light's diffuse colour when no corner
// can show that colour: each corner normal, taken to the world by the inverse transpose, turns
// away from the light. Checked here against that rule worked out in the world for a smooth
// torus under placements that stretch, shear and mirror it, away from the faces whose corners
// lie within a hundredth of edge-on.
TEST(LitByDiffuse, FacesWithACornerTurnedToTheLight) {
    Mesh torus;
    shadowtests::MakeTorus(torus, 24, 12);
    const float pi = 3.14159265f;
    for (int i = 0; i < 24; ++i) {
        for (int j = 0; j < 12; ++j) {
            const float u = 2 * pi * i / 24, v = 2 * pi * j / 12;
            torus.vertices[i * 12 + j].normal.Set(std::cos(v) * std::cos(u), std::sin(v),
                                                  -std::cos(v) * std::sin(u));
        }
    }
    struct Placement {
        const char* name;
        float m[9];  // column-major 3 x 3 part
    };
    const Placement placements[] = {
        {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"stretched and sheared", {2.0f, 0.3f, 0, 0, 0.5f, 0, 0.7f, 0, 1.5f}},
        {"mirrored", {-1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"turned and squashed", {0, 0.2f, -1, 0, 1, 0, 3, 0, 0}},
    };
    const Vec3 towards(0.4f, 0.8f, -0.3f);
    Light light;
    light.SetPosition(towards.x, towards.y, towards.z, false);
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 3; ++r) torus.matrix[4 * c + r] = p.m[3 * c + r];
        }
        torus.matrix[12] = 5.0f;  // a move changes no normal
        // Cofactors: det * M^-T, so the world normal's facing is dot(C n, towards) / det.
        const float* a = p.m;
        auto at = [&](int r, int c) { return double(a[3 * c + r]); };
        double cof[3][3];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
                cof[r][c] = at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1);
            }
        }
        const double det = at(0, 0) * cof[0][0] + at(0, 1) * cof[0][1] + at(0, 2) * cof[0][2];
        auto cosine = [&](const Vec3& n) {
            const double w[3] = {cof[0][0] * n.x + cof[0][1] * n.y + cof[0][2] * n.z,
                                 cof[1][0] * n.x + cof[1][1] * n.y + cof[1][2] * n.z,
                                 cof[2][0] * n.x + cof[2][1] * n.y + cof[2][2] * n.z};
            const double dot = (w[0] * towards.x + w[1] * towards.y + w[2] * towards.z) / det;
            const double lw = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) / std::fabs(det);
            return dot / (lw * std::sqrt(towards.x * towards.x + towards.y * towards.y +
                                         towards.z * towards.z));
        };
        std::vector<unsigned char> lit, away;
        render::FindFacesLitByDiffuse(torus, light, lit, away);
        ASSERT_EQ(lit.size(), torus.faces.size());
        int shown = 0, hidden = 0, compared = 0;
        for (std::size_t f = 0; f < torus.faces.size(); ++f) {
            const Face& face = torus.faces[f];
            const double k[3] = {cosine(torus.vertices[face.vertex0].normal),
                                 cosine(torus.vertices[face.vertex1].normal),
                                 cosine(torus.vertices[face.vertex2].normal)};
            if (std::fabs(k[0]) < 0.01 || std::fabs(k[1]) < 0.01 || std::fabs(k[2]) < 0.01) {
                continue;
            }
            ++compared;
            const bool expected = k[0] > 0 || k[1] > 0 || k[2] > 0;
            EXPECT_EQ(lit[f] != 0, expected) << "face " << f;
            (expected ? shown : hidden) += 1;
        }
        EXPECT_GT(compared, 400);
        EXPECT_GT(shown, 100);
        EXPECT_GT(hidden, 100);
    }

    // A positional light's direction differs from corner to corner: every face is kept.
    Light lamp;
    lamp.SetPosition(0, 10, 0, true);
    std::vector<unsigned char> lit, away;
    render::FindFacesLitByDiffuse(torus, lamp, lit, away);
    EXPECT_EQ(std::count(lit.begin(), lit.end(), 0), 0);
}

}  // namespace
