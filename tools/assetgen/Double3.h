// Vectors in double precision, for the checks on generated geometry: volumes, areas and angles
// of small triangles lose too much in float.
#pragma once

#include <cmath>

#include "scene/SceneObject.h"

namespace assetgen {

struct D3 {
    double x, y, z;
};

inline D3 ToD(const Vec3& v) { return {v.x, v.y, v.z}; }
inline D3 Sub(const D3& a, const D3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline D3 Cross(const D3& a, const D3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Length(const D3& a) { return std::sqrt(Dot(a, a)); }

}  // namespace assetgen
