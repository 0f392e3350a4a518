// The box generator: eight shared corners, so each corner has one diagonal normal and one
// texture coordinate for the three sides that meet there.
#include "builders/Box.h"

void CreateBox(Mesh& mesh, const Vec3& centre, float sizeX, float sizeY, float sizeZ) {
    mesh.Reset();
    std::vector<Vertex>& vertices = mesh.vertices;
    vertices.resize(8);
    mesh.faces.resize(12);
    mesh.faceNormals.resize(12);

    const float hx = sizeX * 0.5f;
    const float hy = sizeY * 0.5f;
    const float hz = sizeZ * 0.5f;
    const float k = 0.57735026f;  // sqrt(1/3): (+-k, +-k, +-k) is a unit diagonal

    // Corners 0..3 on the -Z side, 4..7 the same on +Z; on each side (+X,+Y), (+X,-Y), (-X,-Y),
    // (-X,+Y). Normals follow the signs of the offsets; u is 1 on +X, v is 1 on +Y.
    static constexpr float kSignX[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    static constexpr float kSignY[4] = {1.0f, -1.0f, -1.0f, 1.0f};
    for (int side = 0; side < 2; ++side) {
        const float sz = side == 0 ? -1.0f : 1.0f;
        for (int i = 0; i < 4; ++i) {
            Vertex& v = vertices[side * 4 + i];
            const float sx = kSignX[i];
            const float sy = kSignY[i];
            v.position.Set(sx > 0 ? centre.x + hx : centre.x - hx,
                           sy > 0 ? centre.y + hy : centre.y - hy,
                           sz > 0 ? centre.z + hz : centre.z - hz);
            v.normal.Set(sx * k, sy * k, sz * k);
            v.texCoord[0] = sx > 0 ? 1.0f : 0.0f;
            v.texCoord[1] = sy > 0 ? 1.0f : 0.0f;
        }
    }

    // Counter-clockwise from outside; the face normals are exact axis vectors.
    static constexpr Face kFaces[12] = {
        {0, 1, 2}, {0, 2, 3},  // -Z
        {3, 2, 6}, {3, 6, 7},  // -X
        {7, 6, 5}, {7, 5, 4},  // +Z
        {4, 5, 1}, {4, 1, 0},  // +X
        {4, 0, 3}, {4, 3, 7},  // +Y
        {1, 5, 6}, {1, 6, 2},  // -Y
    };
    const Vec3 sideNormals[6] = {Vec3(0, 0, -1), Vec3(-1, 0, 0), Vec3(0, 0, 1),
                                 Vec3(1, 0, 0),  Vec3(0, 1, 0),  Vec3(0, -1, 0)};
    for (int f = 0; f < 12; ++f) {
        mesh.faces[f] = kFaces[f];
        mesh.faceNormals[f] = sideNormals[f / 2];
    }
    mesh.BuildTopology();
}
