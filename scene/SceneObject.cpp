// Every product below is formed on the modelview stack and read back, so the results are exactly
// what OpenGL itself would apply; the modelview is left holding the product.
#include "scene/SceneObject.h"

#include <GL/gl.h>

namespace {

void ReadBack(Matrix4& target) { glGetFloatv(GL_MODELVIEW_MATRIX, target.Data()); }

}  // namespace

SceneObject::SceneObject() { SetIdentity(); }

void SceneObject::ApplyTransform() { glMultMatrixf(matrix.Data()); }

float* SceneObject::GetMatrix() { return matrix.Data(); }

Vec3 SceneObject::GetDirection() { return Vec3(-matrix[8], -matrix[9], -matrix[10]); }

Vec3 SceneObject::GetPosition() { return Vec3(-matrix[12], -matrix[13], -matrix[14]); }

void SceneObject::SetIdentity() {
    for (std::size_t k = 0; k < 16; ++k) matrix[k] = (k % 5 == 0) ? 1.0f : 0.0f;
}

void SceneObject::TranslateGlobal(float x, float y, float z) {
    glLoadIdentity();
    glTranslatef(x, y, z);
    ApplyTransform();
    ReadBack(matrix);
}

void SceneObject::RotateGlobal(float angle, float x, float y, float z) {
    glLoadIdentity();
    glRotatef(angle, x, y, z);
    ApplyTransform();
    ReadBack(matrix);
}

void SceneObject::TranslateLocal(float x, float y, float z) {
    glLoadMatrixf(matrix.Data());
    glTranslatef(x, y, z);
    ReadBack(matrix);
}

void SceneObject::RotateLocal(float angle, float x, float y, float z) {
    glLoadMatrixf(matrix.Data());
    glRotatef(angle, x, y, z);
    ReadBack(matrix);
}

void SceneObject::Scale(float s) {
    // Post-multiplied, like the local operations: applying the object's transformation again
    // here would square it on anything but the identity.
    glLoadMatrixf(matrix.Data());
    glScalef(s, s, s);
    ReadBack(matrix);
}

void SceneObject::TransformPoint(Vec3& p) const {
    const float* m = matrix.Data();
    const float x = p.x;
    const float y = p.y;
    const float z = p.z;
    p.x = m[0] * x + m[4] * y + m[8] * z + m[12];
    p.y = m[1] * x + m[5] * y + m[9] * z + m[13];
    p.z = m[2] * x + m[6] * y + m[10] * z + m[14];
}
