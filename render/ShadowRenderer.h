// The shadow renderer: a scene drawn with stencil shadow volumes into the current OpenGL context.
//
// A frame with shadows is drawn in three steps: the scene with the light's diffuse colour turned
// down (what shadowed surfaces show), each caster's shadow volume counted into the stencil
// buffer, and the scene fully lit wherever the count stayed 0. Each caster is counted depth-pass
// (front faces up, back faces down where they pass the depth test) where the eye's near-plane
// rectangle cannot touch its volume and the eye looks through none of the volume's open ends;
// elsewhere depth-fail (back faces up, front faces down where they fail), with the volume closed
// by the caster's faces turned to the light and walls that run to infinity under depth clamping.
// A caster that is not closed and consistently wound (Mesh::open) is counted by every face's own
// volume, with wrapping counts.
//
// Lights may be directional, point (positional) or spot (positional with a cutoff below 90
// degrees) lights: a point light's volumes spread from its position, and a spot light's casters
// wholly outside its cone cast nothing. A positional light with attenuation has a range (where
// its light falls to 1/256 of its strength); nothing beyond it is counted or lit. With one light
// a frame is drawn as above. With several, the scene is drawn once with every light turned down,
// then for each light its stencil cleared, its casters counted and its remaining share of
// diffuse light added where its count is 0, so that a pixel shadowed from one light of two is
// lit by the other; each light's counting and adding is limited to the window rectangle it can
// reach.
//
// The same picture comes two ways. The literal steps (Options::literalSteps) draw the scene
// whole twice and every volume 15 units long, as described; the faster frames (the default)
// draw the lit scene first, the dimmed one only where a count is not 0, leave out what lies
// outside the view or cannot be in shadow, end the walls at the scene's floor and scissor each
// volume to the window rectangle its shadow can reach. Tests hold the two to the same pixels.
//
// The renderer holds no global state: each object keeps what its frames need, found again when
// the light moves or a caster moves or changes (Mesh::Changes), and two renderers may draw two
// scenes in one context. It draws, but owns nothing it is given.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "scene/SceneObject.h"

class Light;
class Mesh;
class Scene;

namespace render {

enum class CountingMethod {
    Automatic,  // depth-pass where it is right, depth-fail elsewhere (the default)
    DepthPass,  // depth-pass only: right only with the eye outside every volume
    DepthFail,  // depth-fail only
};
// "AUTO", "PASS" or "FAIL".
const char* CountingMethodName(CountingMethod method);

// How the walls are counted: two passes with saturating increments, every increment before any
// decrement, or one pass with separate front and back operations, whose fragments arrive in any
// order and so must wrap. Both count the same fragments; Automatic (the default) counts the
// depth-fail casters of faster frames in one pass where the context has separate operations,
// and everything else in two.
enum class StencilPasses { Two, One, Automatic };

// Views of the shadow machinery, drawn over the finished frame, each leaving every GL state as
// it found it:
// - Volumes: every caster's walls, translucent, front faces and back faces in two colours and
//   outlined, depth-tested against the scene; a caster counted depth-fail shows its walls to
//   infinity and its light cap, any other its depth-pass walls.
// - Silhouettes: each caster's outline over everything, and the light's direction of travel as
//   an arrow from the origin.
// - StencilCounts: the scene fully lit, then each count as a flat colour: 1 blue, 2 green, 3
//   yellow, 4 up to half the stencil's range red, above (a count that wrapped below 0) magenta.
//   Nothing without shadows, since nothing was counted.
// With shadows on and the scene hidden, Volumes and StencilCounts count against the hidden
// scene's depths themselves, drawing no colour for it.
enum class DebugView { Picture = 1, Volumes = 2, Silhouettes = 3, StencilCounts = 4 };

// The most lights a frame shadows: OpenGL's fixed-function light slots.
inline constexpr int kMaxLights = 8;

struct Options {
    bool shadows = false;    // count the volumes and shadow the scene
    bool hideScene = false;  // with shadows: draw nothing of the scene (the views still may)
    bool literalSteps = false;
    CountingMethod method = CountingMethod::Automatic;
    StencilPasses passes = StencilPasses::Automatic;
    DebugView debugView = DebugView::Picture;
    // The light's diffuse colour in the dimmed pass, and how far depth-pass walls reach along the
    // light in the literal steps.
    Colour shadowDiffuse{0.4f, 0.4f, 0.4f, 0.0f};
    float volumeLength = 15.0f;
    // With several lights: the share of each light's diffuse colour its shadow keeps (as the
    // dimmed pass keeps 0.4 of the one light's 0.9).
    float dimmedShare = 0.4f / 0.9f;
    // Whose volumes, outline and counts the debug views show (an index into the lights).
    int viewedLight = 0;
};

// An axis-aligned box in world coordinates.
struct Box {
    Vec3 lowest;
    Vec3 highest;
};

// What a frame did for one light.
struct LightStatistics {
    int depthPassCasters = 0;
    int depthFailCasters = 0;
    std::uint32_t walls = 0;
    std::uint32_t capTriangles = 0;
    // The window pixels its counting (and, with several lights, its adding) was limited to:
    // the viewport's, or fewer for a light whose range or cone reaches only part of the view.
    std::uint32_t pixels = 0;
};

// What a frame did; the casters, walls and caps over every light.
struct FrameStatistics {
    bool counted = false;      // the volumes were counted into the stencil buffer
    bool volumesUsed = false;  // counted, or drawn by a view
    int depthPassCasters = 0;  // of a counted frame
    int depthFailCasters = 0;
    // The walls of the volumes used: an outline edge each for a closed caster, the net walls of
    // an open one's face volumes.
    std::uint32_t walls = 0;
    std::uint32_t capTriangles = 0;  // light-cap triangles counted
    std::uint32_t searches = 0;      // casters whose outline or face volumes were found again
    std::uint32_t lightCapsFound = 0;
    int lightCount = 0;
    std::array<LightStatistics, kMaxLights> lights{};
};

// What the current context offers, found by AttachContext. A caller may switch a capability
// off (a test does, to see the renderer do without); switching one on that the context lacks
// is not allowed.
struct Capabilities {
    bool depthClamping = false;     // GL 3.2, ARB_depth_clamp or NV_depth_clamp: depth-fail works
    bool stencilWrapping = false;   // GL 1.4 or EXT_stencil_wrap
    bool separateStencil = false;   // glStencilOpSeparate (GL 2.0): one-pass counting
    std::uint32_t stencilMask = 0;  // (1 << stencil bits) - 1
};

// (1 << bits) - 1 for a stencil buffer of that many bits: every bit set from 32 bits on, none
// for a count below 1 (no stencil buffer).
std::uint32_t StencilMaskFor(int bits);

class ShadowRenderer {
public:
    ShadowRenderer();  // no GL call: a renderer may be built before any context exists
    ~ShadowRenderer();
    ShadowRenderer(const ShadowRenderer&) = delete;
    ShadowRenderer& operator=(const ShadowRenderer&) = delete;
    ShadowRenderer(ShadowRenderer&&) noexcept;
    ShadowRenderer& operator=(ShadowRenderer&&) noexcept;

    // What is drawn: every mesh of the scene, lit by its lights, as Scene::DrawAll draws them
    // (the scene positions its lights and draws its meshes through its camera). Not owned; it
    // must outlive every frame.
    void SetScene(Scene* scene);
    // The meshes of the scene that cast shadows, in counting order. A mesh whose matrix has a
    // rotation or scale gets the light through that placement.
    void SetCasters(std::vector<Mesh*> casters);
    const std::vector<Mesh*>& Casters() const;
    // The lights the shadows are cast from (at most kMaxLights; more are not shadowed): the
    // scene's, as Light::Enable and Apply left them, each in a light slot of its own. SetLight
    // is SetLights of one.
    void SetLights(std::span<Light* const> lights);
    void SetLight(Light* light);
    const std::vector<Light*>& Lights() const;
    // Boxes of what the caller draws before DrawFrame (after Clear): the counts land on it too,
    // and the faster frames keep them right there. Copied; allocates only to grow.
    void SetUnderlay(std::span<const Box> boxes);

    Options options;

    // Finds what the current context offers. Needs a current context; call again for a new one.
    void AttachContext();
    Capabilities& ContextCapabilities();

    // The light has moved: every caster's volume is found again at the next frame that uses
    // it. A caster that moves (its matrix) or changes (Mesh::Changes) is found again anyway.
    void InvalidateVolumes();
    bool VolumesInvalid() const;

    // Clears the buffers in `mask`; the faster frames clear the stencil along with the depth
    // (a depth buffer cleared alone keeps its stencil bits, which the software rasteriser does
    // by reading and writing back every pixel).
    void Clear(GLbitfield mask);
    // Draws the scene through `camera`, which becomes the scene's camera, into the current draw
    // buffer, over whatever the caller drew since Clear, then the debug view. Needs SetScene and
    // AttachContext first, and the render state the scene draws with: depth test with
    // GL_LEQUAL (a pass is drawn again over another's depths), colour material (meshes give
    // their colour as the current colour), GL_NORMALIZE for meshes placed with a scale,
    // lighting, texturing and polygon mode as the caller wants them, and the vertex, normal and
    // texture-coordinate client arrays meshes draw with. Leaves stencil testing off and the
    // matrix mode GL_MODELVIEW. Without shadows the scene is drawn once.
    FrameStatistics DrawFrame(Camera& camera);

    // Counts one light's volumes (an index into Lights()) into the stencil buffer again, over
    // the depths the latest frame left and through the camera it was drawn through, after
    // clearing it: with several lights a frame leaves only the last one's counts. Changes
    // nothing else. Needs a frame drawn with shadows first.
    void CountLightAgain(std::size_t light);

    // Whether the latest frame counted this caster (an index into Casters()) depth-fail for
    // the light (an index into Lights()), and the walls of its volume as the latest search found
    // them (0 before any, and for a caster the light lights nothing of).
    bool CountedDepthFail(std::size_t caster, std::size_t light = 0) const;
    std::size_t CasterWalls(std::size_t caster, std::size_t light = 0) const;

    struct State;  // everything else, in render/
private:
    std::unique_ptr<State> state_;
};

}  // namespace render
