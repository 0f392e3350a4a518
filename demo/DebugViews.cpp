#include "demo/DebugViews.h"

#include <GL/gl.h>

#include <cmath>
#include <cstddef>

#include "demo/Composition.h"
#include "demo/FrameRendering.h"
#include "demo/RenderOptions.h"
#include "demo/SceneCulling.h"
#include "demo/ShadowCounting.h"
#include "mesh/Mesh.h"

#ifndef GL_DEPTH_CLAMP
#define GL_DEPTH_CLAMP 0x864F  // also ARB_depth_clamp's and NV_depth_clamp's value
#endif

DebugView debugView = DebugView::Picture;

namespace {

bool countedThisFrame = false;
bool silhouettesUsedThisFrame = false;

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

void ThroughCamera() {
    glLoadIdentity();
    activeCamera->ApplyTransform();
}

// The silhouettes are searched as a shadowed frame would, so that views over an unshadowed or
// hidden frame show those of the light as it is now.
void CurrentSilhouettes() {
    silhouettesUsedThisFrame = true;
    UpdateShadowSilhouettes();
}

// A hidden scene is counted nowhere: lay down its depths without colour and count against them
// as the shadowed frame does, so the views show the count a drawn scene would get.
void CountForHiddenScene() {
    CurrentSilhouettes();
    BeginCulledFrame();  // what the count of a faster frame takes the view's bounds from
    // The scene sends the light's position through the camera; the hidden frame did not.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_LIGHTING_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glLoadIdentity();
    scene.DrawAll();
    glPopAttrib();

    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_POLYGON_BIT |
                 GL_STENCIL_BUFFER_BIT);
    CountShadowVolumesOverDepth();
    glPopAttrib();
    countedThisFrame = true;
}

// Each caster's volume as this frame counted it; the walls to infinity need depth clamping.
void DrawVolumes() {
    for (std::size_t i = 0; i < shadowCasters.size(); ++i) {
        Mesh& mesh = *shadowCasters[i];
        ThroughCamera();
        if (countedThisFrame && CountedDepthFail(i)) {
            glEnable(GL_DEPTH_CLAMP);
            if (mesh.open) {
                mesh.DrawCappedFaceVolumes();
            } else {
                mesh.DrawCappedShadowVolume();
            }
            glDisable(GL_DEPTH_CLAMP);
        } else if (mesh.open) {
            mesh.DrawFaceVolumes(kShadowVolumeLength);
        } else {
            mesh.DrawShadowVolume(kShadowVolumeLength);
        }
    }
}

void DrawVolumeWalls() {
    if (renderOptions.shadows && renderOptions.hideScene) CountForHiddenScene();
    CurrentSilhouettes();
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
        DrawVolumes();
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        SetColour(kind.colour, kOutlineAlpha);
        DrawVolumes();
    }
    glPopAttrib();
}

Vec3 LightTravel() {
    const Vec3 towards = sceneLight.GetPosition();
    return Vec3(-towards.x, -towards.y, -towards.z);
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

// From the origin along the light's travel, with a head of four strokes.
void DrawLightArrow() {
    const Vec3 d = Unit(LightTravel());
    const Vec3 side =
        Unit(std::fabs(d.y) > 0.99f ? Cross(d, Vec3(1, 0, 0)) : Cross(d, Vec3(0, 1, 0)));
    const Vec3 other = Cross(d, side);
    const Vec3 tip(kArrowLength * d.x, kArrowLength * d.y, kArrowLength * d.z);
    constexpr float kBack = 0.4f, kWide = 0.15f;
    ThroughCamera();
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

void DrawSilhouetteEdges() {
    CurrentSilhouettes();
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);  // on top of everything, hidden edges too
    glDisable(GL_BLEND);
    glLineWidth(2.0f);
    DrawLightArrow();  // first, so that it never covers an edge
    SetColour(kSilhouette, kSilhouette.a);
    for (Mesh* mesh : shadowCasters) {
        ThroughCamera();
        mesh->ApplyTransform();
        const std::size_t count =
            std::min<std::size_t>(mesh->silhouetteCount, mesh->silhouette.size());
        const std::size_t vertexTotal = mesh->vertices.size();
        glBegin(GL_LINES);
        for (std::size_t i = 0; i < count; ++i) {
            const Edge& e = mesh->silhouette[i];
            if (e.vertex0 >= vertexTotal || e.vertex1 >= vertexTotal) continue;
            Vertex(mesh->vertices[e.vertex0].position);
            Vertex(mesh->vertices[e.vertex1].position);
        }
        glEnd();
    }
    glPopAttrib();
}

// One full-window quad per colour, each where the stencil test passes, so the colours are the
// stencil buffer itself. The quads never write the stencil.
void FillByCount() {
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

void DrawStencilCounts() {
    if (!renderOptions.shadows) return;
    if (renderOptions.hideScene) {
        CountForHiddenScene();  // the counts then show over the clear colour
    } else {
        // The unshadowed scene under the counts: the frame's lit pass once more, now everywhere.
        // Stencil testing is off after the frame, so the counts stay as they are; the depths
        // are the scene's own, which GL_LEQUAL passes, and every surface is opaque.
        glLoadIdentity();
        scene.DrawAll();
    }
    FillByCount();
}

}  // namespace

void DrawDebugView() {
    countedThisFrame = renderOptions.shadows && !renderOptions.hideScene;
    silhouettesUsedThisFrame = countedThisFrame;
    if (debugView == DebugView::Picture) return;
    // Every view loads its own matrices; the frame's modelview comes back as it was.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    switch (debugView) {
        case DebugView::Volumes:
            DrawVolumeWalls();
            break;
        case DebugView::Silhouettes:
            DrawSilhouetteEdges();
            break;
        case DebugView::StencilCounts:
            DrawStencilCounts();
            break;
        case DebugView::Picture:
            break;
    }
    glPopMatrix();
}

bool VolumesCountedThisFrame() { return countedThisFrame; }
bool SilhouettesUsedThisFrame() { return silhouettesUsedThisFrame; }
