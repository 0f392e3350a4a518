// A mesh goes to OpenGL in one indexed call straight from its own arrays: Vertex is laid out as
// GL_T2F_N3F_V3F and Face as three GL_UNSIGNED_INT indices, so nothing is copied or converted.
#include <GL/gl.h>

#include <cassert>
#include <climits>

#include "mesh/Mesh.h"
#include "scene/Texture.h"

namespace {

[[maybe_unused]] bool IndicesBelow(const std::vector<Face>& faces, std::size_t vertexTotal) {
    for (const Face& f : faces) {
        if (f.vertex0 >= vertexTotal || f.vertex1 >= vertexTotal || f.vertex2 >= vertexTotal) {
            return false;
        }
    }
    return true;
}

}  // namespace

void Mesh::Draw() {
    assert(faces.size() <= INT_MAX / 3);
    assert(IndicesBelow(faces, vertices.size()) && "producers keep face indices below V");
    DrawFaces(faces.data(), faces.size());
}

void Mesh::DrawFaces(const Face* selection, std::size_t count) {
    ApplyTransform();
    // The texture group holds the 2D texturing switch and the binding; the current colour is
    // not in it, hence the explicit white at the end.
    glPushAttrib(GL_TEXTURE_BIT);
    if (texture != nullptr) {
        // Whether the texture shows is the texturing switch's business, set around the draw.
        glColor3f(1.0f, 1.0f, 1.0f);
        texture->Bind();
    } else {
        glDisable(GL_TEXTURE_2D);
        glColor4fv(colour.Data());
    }
    // An open surface shows both its sides; seen from behind it must still hide what lies
    // beyond it, or a shadow volume would be seen into past its cap.
    const bool uncull = open && glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    if (uncull) glDisable(GL_CULL_FACE);
    glInterleavedArrays(GL_T2F_N3F_V3F, 0, vertices.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(3 * count), GL_UNSIGNED_INT, selection);
    if (uncull) glEnable(GL_CULL_FACE);
    glColor3f(1.0f, 1.0f, 1.0f);
    glPopAttrib();
}

void Mesh::DrawEdges() {
    ApplyTransform();
    // Each line fades from white to black, showing its direction in face0.
    glBegin(GL_LINES);
    for (const Edge& e : edges) {
        if (e.vertex0 >= vertices.size() || e.vertex1 >= vertices.size()) continue;
        glColor3f(1.0f, 1.0f, 1.0f);
        glVertex3fv(&vertices[e.vertex0].position.x);
        glColor3f(0.0f, 0.0f, 0.0f);
        glVertex3fv(&vertices[e.vertex1].position.x);
    }
    glEnd();
}
