// The faster frames against the literal steps (referenceFrames): over many views and options,
// the colour and stencil bytes agree on every pixel that shows geometry, but for a few pixels
// on shadow borders, where walls ended at the scene's floor rather than 15 units out are
// rasterised a little differently.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "demo/Composition.h"
#include "demo/FrameRendering.h"
#include "demo/Lights.h"
#include "demo/MainLoop.h"
#include "demo/Overlay.h"
#include "demo/RenderOptions.h"
#include "tests/demo/DemoFixture.h"
#include "tests/demo/ShadowCheck.h"
#include "tests/support/GLTest.h"

namespace {

using demotest::DemoTest;

struct Setting {
    const char* name;
    std::function<void()> set;
    int seenAtLeast = 0;  // pixels showing geometry in the view as set; 0: a hundredth of all
    // With several lights the stencil holds the last light's counts, and only where it
    // reaches: the colours alone are compared (LightsTest judges each light's counts).
    bool severalLights = false;
};
void PrintTo(const Setting& s, std::ostream* os) { *os << s.name; }

// Raised 10 units so that the shadows are in view.
void TopCamera() {
    activeCamera = &topCamera;
    scene.SetCamera(&topCamera);
    topCamera.MoveForward(-10.0f);
}

void TurnLight() {
    renderOptions.animateLight = true;
    for (int i = 0; i < 3; ++i) {
        frameTime = 1300;
        RenderFrame();
    }
    renderOptions.animateLight = false;
}

// The open canopy of the README's pictures in the fighter's place, counted by its face volumes.
void Canopy() {
    std::string error;
    ASSERT_TRUE(
        LoadModel(testsupport::FixturePath("models/canopy.obj").c_str(), fighterMesh, &error))
        << error;
    ASSERT_TRUE(fighterMesh.open);
    volumesDirty = true;
}

void UseLights(const std::vector<std::string>& texts) {
    std::vector<LightSetting> settings;
    for (const std::string& t : texts) {
        LightSetting setting;
        std::string error;
        ASSERT_TRUE(ParseLightSetting(t, setting, error)) << error;
        settings.push_back(setting);
    }
    ::UseLights(settings);
}

const Setting kViews[] = {
    {"Start", [] {}},
    {"TopCamera", [] { TopCamera(); }},
    {"TiltedOntoTheShadow", [] { PlaceFreeCamera(0.0f, 2.0f, 10.0f, -20.0f, 35.0f); }},
    {"InsideTheFightersVolume", [] { PlaceFreeCamera(-3.32f, -2.46f, -2.77f, 0.0f, 60.0f); }},
    // Just under its belly, looking the way the light goes (bench/compare-peer.sh's view).
    {"UnderTheFighter", [] { PlaceFreeCamera(0.0f, 1.0f, 0.0f, -50.0f, 15.0f); }},
    // Under the ground, whose faces turn away from here, looking up at the casters.
    {"BelowTheGround", [] { PlaceFreeCamera(0.0f, -6.5f, 5.0f, 0.0f, -58.0f); }},
    // Far down the line of the fighter's shadow, under the ground and past where its walls
    // end, looking back up the line through the shadow's footprint at the casters' undersides.
    {"ThroughTheFootprintFromBelow",
     [] {
         const Vec3 towards = sceneLight.GetPosition();
         const Vec3 centre(0.0f, 1.7f, 0.0f);
         demotest::LookFromTo(
             Vec3(centre.x - 18 * towards.x, centre.y - 18 * towards.y, centre.z - 18 * towards.z),
             centre);
     },
     400},
    {"LightTurned", [] { TurnLight(); }},
    {"LightTurnedFromAbove",
     [] {
         TopCamera();
         TurnLight();
     }},
    {"OpenModelTiltedOntoItsShadow",
     [] {
         Canopy();
         PlaceFreeCamera(3.0f, 4.0f, 9.0f, -27.0f, 24.0f);
     }},
    {"OpenModelInsideItsVolume",
     [] {
         Canopy();
         PlaceFreeCamera(-2.2f, -1.05f, -1.85f, -50.0f, 44.0f);
     }},
    {"OpenModelLightTurned",
     [] {
         Canopy();
         TopCamera();
         TurnLight();
     }},
    {"PointLight", [] { CycleSceneLightKind(); }},
    {"SpotLightTurnedFromAbove",
     [] {
         CycleSceneLightKind();
         CycleSceneLightKind();
         TopCamera();
         TurnLight();
     }},
    {"FourLights",
     [] {
         for (int i = 0; i < 3; ++i) AddExtraLight();
         PlaceFreeCamera(0.0f, 2.0f, 10.0f, -20.0f, 35.0f);
     },
     0, true},
    // A point light of range 8 a little over the ground: its passes are limited to the window
    // rectangle it reaches, where it lights the ground around it.
    {"ShortRangeLight",
     [] {
         UseLights({"directional:12,15,10", "point:1,-4.7,3,8"});
         PlaceFreeCamera(0.0f, 5.0f, 12.0f, 0.0f, 25.0f);
     },
     0, true},
};

// The option keys, each pressed once (on, or off for lighting and texturing).
const char kToggles[] = {0, 'T', 'L', 'F', 'W', 'D', 'I'};

struct Picture {
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> stencil;
    std::vector<float> depth;
};

class FastFrameTest : public DemoTest, public ::testing::WithParamInterface<Setting> {
protected:
    explicit FastFrameTest(int width = 350, int height = 250) : DemoTest(width, height) {}

    bool checksRayCast_ = true;

    Picture Draw(bool reference) {
        referenceFrames = reference;
        // Twice: the markers of a frame see the light where the frame before left it.
        for (int i = 0; i < 2; ++i) {
            frameTime = 0;
            RenderFrame();
        }
        DrawOverlay();
        Picture f{ReadRGB(), ReadStencil(), ReadDepth()};
        referenceFrames = false;
        return f;
    }

    // Every pixel that shows geometry has the reference's colour and count, but at most ten on
    // a shadow border: next to a pixel whose reference count differs, where a wall's edge runs.
    // Without shadows nothing is counted: the reference keeps the last shadowed frame's counts,
    // the faster frames clear them, and neither is looked at.
    void ExpectSamePicture(const std::string& what, int seenAtLeast, bool countsKept = true) {
        const bool counted = renderOptions.shadows && countsKept;
        const Picture reference = Draw(true);
        const Picture fast = Draw(false);
        // Both draw the same silhouettes with the same method for the same light, so a fault
        // there would pass unseen between them: the faster frame against the ray cast too, on
        // every pixel drawn (the casters' own among them).
        if (counted && !renderOptions.hideScene && checksRayCast_) {
            const demotest::ShadowCheck check =
                demotest::CheckGroundShadow(fast.stencil, {&fighterMesh, &boxMesh}, false);
            EXPECT_TRUE(testsupport::ShadowAndLightAgree(check.agreement)) << what;
        }
        int compared = 0, differing = 0, offBorder = 0;
        auto count = [&](int x, int y) {
            x = std::clamp(x, 0, width_ - 1);
            y = std::clamp(y, 0, height_ - 1);
            return reference.stencil[std::size_t(y) * width_ + x];
        };
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const std::size_t i = std::size_t(y) * width_ + x;
                if (reference.depth[i] == 1.0f && fast.depth[i] == 1.0f) continue;
                ++compared;
                const bool same = reference.depth[i] == fast.depth[i] &&
                                  (!counted || reference.stencil[i] == fast.stencil[i]) &&
                                  reference.rgb[3 * i] == fast.rgb[3 * i] &&
                                  reference.rgb[3 * i + 1] == fast.rgb[3 * i + 1] &&
                                  reference.rgb[3 * i + 2] == fast.rgb[3 * i + 2];
                if (same) continue;
                ++differing;
                const std::uint8_t c = count(x, y);
                bool border = false;  // and without counts there is none
                for (int dy = -1; counted && dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) border = border || count(x + dx, y + dy) != c;
                }
                offBorder += !border;
                if (!border) {
                    ADD_FAILURE() << what << ": (" << x << ", " << y << ") depth "
                                  << reference.depth[i] << " / " << fast.depth[i] << ", count "
                                  << int(reference.stencil[i]) << " / " << int(fast.stencil[i])
                                  << ", red " << int(reference.rgb[3 * i]) << " / "
                                  << int(fast.rgb[3 * i]);
                }
            }
        }
        EXPECT_GE(compared, seenAtLeast) << what;
        EXPECT_EQ(offBorder, 0) << what << ": " << differing << " pixels differ";
        EXPECT_LE(differing, 10) << what;
    }
};

TEST_P(FastFrameTest, SamePictureAsTheLiteralSteps) {
    GetParam().set();
    for (bool shadows : {true, false}) {
        renderOptions.shadows = shadows;
        clearMask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
        if (shadows) clearMask |= GL_STENCIL_BUFFER_BIT;
        volumesDirty = true;
        for (char key : kToggles) {
            if (key != 0) {
                PressKey(key);
                Frame(0);
            }
            // Hidden or in wireframe, the scene leaves most pixels empty.
            const int seen =
                GetParam().seenAtLeast != 0 ? GetParam().seenAtLeast : width_ * height_ / 100;
            ExpectSamePicture(std::string(shadows ? "shadows, " : "no shadows, ") +
                                  (key != 0 ? std::string(1, key) : "as at start"),
                              key != 'D' && key != 'W' ? seen : 0, !GetParam().severalLights);
            if (key != 0) {
                PressKey(key);  // back as it was
                Frame(0);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Views, FastFrameTest, ::testing::ValuesIn(kViews),
                         [](const ::testing::TestParamInfo<Setting>& info) {
                             return std::string(info.param.name);
                         });

// Against the literal steps only: the views are those of the smaller window, where the ray
// cast judges them, and a ray a pixel for a million pixels would take half a minute.
class LargeFastFrameTest : public FastFrameTest {
protected:
    LargeFastFrameTest() : FastFrameTest(1280, 1024) { checksRayCast_ = false; }
};

TEST_F(LargeFastFrameTest, SamePictureAt1280By1024) {
    renderOptions.shadows = true;
    clearMask |= GL_STENCIL_BUFFER_BIT;
    ExpectSamePicture("start view", width_ * height_ / 100);
    PlaceFreeCamera(-3.32f, -2.46f, -2.77f, 0.0f, 60.0f);
    ExpectSamePicture("inside the fighter's volume", width_ * height_ / 100);
    // A point light over the casters: walls that spread to the floor, cut open where nothing
    // in view can be darkened.
    CycleSceneLightKind();
    PlaceFreeCamera(0.0f, 2.0f, 10.0f, 0.0f, 0.0f);
    ExpectSamePicture("a point light", width_ * height_ / 100);
}

}  // namespace
