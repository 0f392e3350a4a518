// Captures what a draw sends to the GL, through feedback mode: one record per polygon, in the
// order drawn, with window coordinates and (for GL_3D_COLOR) the lit RGBA colour of each vertex.
// Mesa feeds a quad back as two triangles.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace shadowtests {

struct FeedbackVertex {
    float x, y, z;
    std::array<float, 4> colour;
};
using FeedbackPolygon = std::vector<FeedbackVertex>;

// Runs draw() in feedback mode with `type` GL_3D or GL_3D_COLOR (RGBA) and returns its polygons.
template <typename Draw>
std::vector<FeedbackPolygon> CapturePolygons(GLenum type, Draw draw) {
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), type, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer overflow";

    const int stride = type == GL_3D_COLOR ? 7 : 3;
    std::vector<FeedbackPolygon> polygons;
    for (GLint i = 0; i < used;) {
        const GLint token = static_cast<GLint>(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            const GLint n = static_cast<GLint>(buffer[i++]);
            FeedbackPolygon polygon;
            for (GLint v = 0; v < n; ++v, i += stride) {
                FeedbackVertex vertex{buffer[i], buffer[i + 1], buffer[i + 2], {0, 0, 0, 0}};
                if (stride == 7) {
                    vertex.colour = {buffer[i + 3], buffer[i + 4], buffer[i + 5], buffer[i + 6]};
                }
                polygon.push_back(vertex);
            }
            polygons.push_back(polygon);
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return polygons;
}

// An orthographic view 64 units wide onto a 64 x 64 viewport: window x = x + 32, y = y + 32,
// window z = (1 - z / 64) / 2. Powers of two keep the mapping close to exact.
inline void UseUnitWindowMapping() {
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-32, 32, -32, 32, -64, 64);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Inverse of UseUnitWindowMapping for one feedback vertex: its eye-space position.
inline std::array<float, 3> EyePosition(const FeedbackVertex& v) {
    return {v.x - 32.0f, v.y - 32.0f, (1.0f - 2.0f * v.z) * 64.0f};
}

}  // namespace shadowtests
