#include "mesh/VolumeDrawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace volume {
namespace {

// In calls of at most this many corners, a whole number of primitives each, so that a count
// always fits the GLsizei it is handed over as.
constexpr std::size_t kCornersPerCall = 3 * 4 * (1u << 26);

}  // namespace

void Draw(const VolumeArrays& volume) {
    if (volume.triangles.empty()) return;
    // Only positions: a normal or texture array left on would be read past its end.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_EDGE_FLAG_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(4, GL_FLOAT, 0, volume.vertices.data());
    // The quads as quads, from their consecutive corners: so the rasteriser splits each as it
    // splits the quads of glBegin (an indexed quad it splits along the other diagonal), and an
    // outline drawn of them shows no diagonal.
    for (std::size_t first = 0; first < volume.quadVertices; first += kCornersPerCall) {
        const std::size_t count = std::min(kCornersPerCall, volume.quadVertices - first);
        glDrawArrays(GL_QUADS, static_cast<GLint>(first), static_cast<GLsizei>(count));
    }
    const std::size_t rest = volume.QuadTriangleIndices();
    for (std::size_t first = rest; first < volume.triangles.size(); first += kCornersPerCall) {
        const std::size_t count = std::min(kCornersPerCall, volume.triangles.size() - first);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       volume.triangles.data() + first);
    }
    glPopClientAttrib();
}

}  // namespace volume
