// The mesh's own shadow-volume operations: the silhouette and unlit-face searches into its
// fields, and their walls drawn, as thin layers over the volumes as data (mesh/ShadowVolume.h)
// and the GL layer that draws them (mesh/VolumeDrawing.h).
#include "mesh/ShadowVolume.h"

#include <algorithm>
#include <cassert>

#include "mesh/Mesh.h"
#include "mesh/VolumeDrawing.h"

// These build what they need afresh at every call; the renderer keeps its arrays from frame to
// frame instead.
namespace {

volume::LightInMesh Travelling(const Vec3& lightVector) { return {lightVector, false}; }

}  // namespace

void Mesh::FindSilhouette(Light& light) {
    assert(faceNormals.size() >= faces.size() && "one face normal per face");
    volume::Silhouette found;
    volume::Workspace work;
    const volume::LightInMesh l = volume::DirectionalLightInMeshFrame(matrix, light);
    found.outline.swap(silhouette);  // its storage is reused
    volume::FindSilhouette(*this, l, false, found, work);
    silhouette.swap(found.outline);
    lightVector = l.at;
}

void Mesh::DrawShadowVolume(float length) {
    ApplyTransform();
    volume::WallEnd end;
    end.kind = volume::WallEnd::Kind::AtLength;
    end.length = length;
    volume::VolumeArrays arrays;
    volume::AddDepthPassVolume(vertices, silhouette, {}, Travelling(lightVector), end, {}, arrays);
    volume::Draw(arrays);
}

void Mesh::FindUnlitFaces(Light& light) {
    assert(faceNormals.size() >= faces.size() && "one face normal per face");
    const volume::LightInMesh l = volume::DirectionalLightInMeshFrame(matrix, light);
    volume::FindFacesNotTurnedTo(*this, l, unlitFaces);
    lightVector = l.at;
}

void Mesh::DrawUnlitFaceVolumes(float length) {
    ApplyTransform();
    volume::VolumeArrays arrays;
    volume::AddFaceSideWalls(*this, unlitFaces, Travelling(lightVector), length, arrays);
    volume::Draw(arrays);
}

void Mesh::Bounds(Vec3& lowest, Vec3& highest) const {
    if (vertices.empty()) {
        lowest = highest = Vec3();
        return;
    }
    // Six running values in registers: found again after every change of a large caster.
    const Vec3& first = vertices[0].position;
    float x0 = first.x, y0 = first.y, z0 = first.z, x1 = first.x, y1 = first.y, z1 = first.z;
    for (const Vertex& v : vertices) {
        const Vec3& p = v.position;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        z0 = std::min(z0, p.z);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
        z1 = std::max(z1, p.z);
    }
    lowest.Set(x0, y0, z0);
    highest.Set(x1, y1, z1);
}
