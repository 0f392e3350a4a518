// Views of the shadow machinery over the finished frame (render/ShadowRenderer.h, DebugView).
// Each pushes what it changes and gives it back.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "mesh/VolumeDrawing.h"
#include "render/RendererState.h"
#include "scene/Light.h"
#include "scene/Scene.h"

namespace render {
namespace {

struct Rgba {
    GLfloat r, g, b, a;
};
constexpr Rgba kFrontWall{0.0f, 0.8f, 1.0f, 0.06f};
constexpr Rgba kBackWall{1.0f, 0.5f, 0.0f, 0.06f};
constexpr GLfloat kOutlineAlpha = 0.2f;
constexpr Rgba kSilhouette{0.0f, 1.0f, 1.0f, 1.0f};
constexpr Rgba kArrow{1.0f, 1.0f, 0.0f, 1.0f};
constexpr float kArrowLength = 2.5f;

void SetColour(const Rgba& c, GLfloat alpha) { glColor4f(c.r, c.g, c.b, alpha); }

void ThroughCamera(Camera& camera) {
    glLoadIdentity();
    camera.ApplyTransform();
}

// The light the views show.
std::size_t Viewed(const ShadowRenderer::State& s, const Options& options) {
    return std::min<std::size_t>(std::max(options.viewedLight, 0), s.lights.size() - 1);
}

// A hidden scene is counted nowhere: lay down its depths without colour and count against them
// as the shadowed frame does, so the views show the count a drawn scene would get.
void CountForHiddenScene(ShadowRenderer::State& s, const Options& options, Camera& camera) {
    s.UseVolumes();
    s.culler.Begin(*s.scene, camera);  // what the count of a faster frame takes the view from
    // The scene sends the light's position through the camera; the hidden frame did not.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_LIGHTING_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glLoadIdentity();
    s.scene->DrawAll();
    glPopAttrib();

    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_POLYGON_BIT |
                 GL_STENCIL_BUFFER_BIT);
    s.CountOverDepth(options, camera, Viewed(s, options));
    glPopAttrib();
}

// Each caster's volume by the literal steps (15-unit walls, or walls to infinity and the light
// cap where the frame counted it depth-fail), not the faster frames' shorter walls; the walls to
// infinity need depth clamping.
void DrawVolumes(ShadowRenderer::State& s, const Options& options, Camera& camera) {
    CasterShadows& shadows = s.lights[Viewed(s, options)].shadows;
    for (std::size_t i = 0; i < s.casters.size(); ++i) {
        const Mesh& mesh = *s.casters[i];
        const bool depthFail = s.stats.counted && shadows.CountedDepthFail(i);
        ThroughCamera(camera);
        s.casters[i]->ApplyTransform();
        if (depthFail) glEnable(GL_DEPTH_CLAMP);
        volume::Draw(shadows.VolumeAsCounted(mesh, i, s.stats.counted, options));
        if (depthFail) glDisable(GL_DEPTH_CLAMP);
    }
}

void DrawVolumeWalls(ShadowRenderer::State& s, const Options& options, Camera& camera) {
    if (options.shadows && options.hideScene) CountForHiddenScene(s, options, camera);
    s.UseVolumes();
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT |
                 GL_LINE_BIT | GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    // LEQUAL: a light cap lies on the caster's own lit faces and shows over them.
    glDepthFunc(GL_LEQUAL);
    // Walls behind a translucent wall must still show.
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glLineWidth(1.0f);
    // Culling picks the faces of each colour; outlines keep their face's colour, so a wall's
    // edges never read as the other kind. Back faces first: seen from outside a volume they lie
    // behind its front faces.
    const struct {
        GLenum culled;
        const Rgba& colour;
    } kinds[] = {{GL_FRONT, kBackWall}, {GL_BACK, kFrontWall}};
    for (const auto& kind : kinds) {
        glCullFace(kind.culled);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        SetColour(kind.colour, kind.colour.a);
        DrawVolumes(s, options, camera);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        SetColour(kind.colour, kOutlineAlpha);
        DrawVolumes(s, options, camera);
    }
    glPopAttrib();
}

Vec3 Cross(const Vec3& a, const Vec3& b) {
    return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

Vec3 Unit(const Vec3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f) return Vec3(0.0f, -1.0f, 0.0f);
    return Vec3(v.x / length, v.y / length, v.z / length);
}

void Vertex(const Vec3& v) { glVertex3f(v.x, v.y, v.z); }

// From the origin along the light's travel there, with a head of four strokes.
void DrawLightArrow(Light& light, Camera& camera) {
    const Vec3 towards = light.GetPosition();  // a positional light's position
    const Vec3 d = Unit(Vec3(-towards.x, -towards.y, -towards.z));
    const Vec3 side =
        Unit(std::fabs(d.y) > 0.99f ? Cross(d, Vec3(1, 0, 0)) : Cross(d, Vec3(0, 1, 0)));
    const Vec3 other = Cross(d, side);
    const Vec3 tip(kArrowLength * d.x, kArrowLength * d.y, kArrowLength * d.z);
    constexpr float kBack = 0.4f, kWide = 0.15f;
    ThroughCamera(camera);
    SetColour(kArrow, kArrow.a);
    glBegin(GL_LINES);
    Vertex(Vec3());
    Vertex(tip);
    for (const Vec3& s : {side, other}) {
        for (float sign : {-1.0f, 1.0f}) {
            Vertex(tip);
            Vertex(Vec3(tip.x - kBack * d.x + sign * kWide * s.x,
                        tip.y - kBack * d.y + sign * kWide * s.y,
                        tip.z - kBack * d.z + sign * kWide * s.z));
        }
    }
    glEnd();
}

void DrawSilhouetteEdges(ShadowRenderer::State& s, const Options& options, Camera& camera) {
    const std::size_t viewed = Viewed(s, options);
    s.UseVolumes();
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);  // on top of everything, hidden edges too
    glDisable(GL_BLEND);
    glLineWidth(2.0f);
    DrawLightArrow(*s.lights[viewed].light, camera);  // first, so that it never covers an edge
    SetColour(kSilhouette, kSilhouette.a);
    for (std::size_t i = 0; i < s.casters.size(); ++i) {
        Mesh& mesh = *s.casters[i];
        ThroughCamera(camera);
        mesh.ApplyTransform();
        const std::size_t vertexTotal = mesh.vertices.size();
        glBegin(GL_LINES);
        for (const Edge& e : s.lights[viewed].shadows.State(i).silhouette.outline) {
            if (e.vertex0 >= vertexTotal || e.vertex1 >= vertexTotal) continue;
            Vertex(mesh.vertices[e.vertex0].position);
            Vertex(mesh.vertices[e.vertex1].position);
        }
        glEnd();
    }
    glPopAttrib();
}

// One full-window quad per colour, each where the stencil test passes, so the colours are the
// stencil buffer itself. The quads never write the stencil.
void FillByCount(std::uint32_t stencilMask) {
    const GLint half = static_cast<GLint>(stencilMask >> 1);  // counts above it wrapped
    const struct {
        GLenum function;  // passes where (reference function count)
        GLint reference;
        Rgba colour;
    } bands[] = {
        {GL_EQUAL, 1, {0.0f, 0.0f, 1.0f, 1.0f}},
        {GL_EQUAL, 2, {0.0f, 1.0f, 0.0f, 1.0f}},
        {GL_EQUAL, 3, {1.0f, 1.0f, 0.0f, 1.0f}},
        {GL_LESS, 3, {1.0f, 0.0f, 0.0f, 1.0f}},     // 4 and up ...
        {GL_LESS, half, {1.0f, 0.0f, 1.0f, 1.0f}},  // ... then the wrapped ones over them
    };
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT | GL_POLYGON_BIT |
                 GL_STENCIL_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    for (const auto& band : bands) {
        if (band.reference < 0 || static_cast<GLuint>(band.reference) > stencilMask) continue;
        glStencilFunc(band.function, band.reference, stencilMask);
        SetColour(band.colour, 1.0f);
        glRecti(0, 0, 1, 1);
    }
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void DrawStencilCounts(ShadowRenderer::State& s, const Options& options, Camera& camera) {
    if (!options.shadows) return;
    if (options.hideScene) {
        CountForHiddenScene(s, options, camera);  // the counts then show over the clear colour
    } else {
        // The unshadowed scene under the counts: the frame's lit pass once more, now everywhere.
        // Stencil testing is off after the frame, so the counts stay as they are; the depths
        // are the scene's own, which GL_LEQUAL passes, and every surface is opaque.
        // Several lights leave the last one's counts: the one the views show is counted again.
        const std::size_t viewed = Viewed(s, options);
        if (s.lights.size() > 1 && viewed + 1 != s.lights.size()) {
            s.CountAgain(options, camera, viewed);
        }
        glLoadIdentity();
        s.scene->DrawAll();
    }
    FillByCount(s.context.capabilities.stencilMask);
}

}  // namespace

void DrawDebugView(ShadowRenderer::State& s, const Options& options, Camera& camera) {
    if (options.debugView == DebugView::Picture) return;
    // Every view loads its own matrices; the frame's modelview comes back as it was.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    switch (options.debugView) {
        case DebugView::Volumes:
            DrawVolumeWalls(s, options, camera);
            break;
        case DebugView::Silhouettes:
            DrawSilhouetteEdges(s, options, camera);
            break;
        case DebugView::StencilCounts:
            DrawStencilCounts(s, options, camera);
            break;
        case DebugView::Picture:
            break;
    }
    glPopMatrix();
}

}  // namespace render
