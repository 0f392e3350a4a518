// The pitch stays outside matrix so that turning and moving remain level however far the view
// is tilted; the complete view is Rx(pitch) * matrix.
#include <GL/gl.h>

#include "scene/SceneObject.h"

void Camera::ApplyTransform() {
    glRotatef(pitch, 1.0f, 0.0f, 0.0f);
    glMultMatrixf(matrix.Data());
}

float* Camera::GetMatrix() {
    glPushMatrix();
    glLoadIdentity();
    ApplyTransform();
    glGetFloatv(GL_MODELVIEW_MATRIX, viewMatrix.Data());
    glPopMatrix();
    return viewMatrix.Data();
}

Vec3 Camera::GetPosition() {
    const float* v = GetMatrix();
    return Vec3(-v[12], -v[13], -v[14]);
}

void Camera::Yaw(float angle) {
    glLoadIdentity();
    glRotatef(angle, 0.0f, 1.0f, 0.0f);
    glMultMatrixf(matrix.Data());
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix.Data());
}

void Camera::MoveForward(float distance) {
    // Conjugating by the pitch moves along the tilted line of sight yet changes only matrix.
    glLoadIdentity();
    glRotatef(-pitch, 1.0f, 0.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, distance);
    ApplyTransform();
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix.Data());
}

void Camera::MoveVertical(float distance) {
    glLoadIdentity();
    glTranslatef(0.0f, distance, 0.0f);
    glMultMatrixf(matrix.Data());
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix.Data());
}

void Camera::AddPitch(float delta) {
    // Refused whole rather than clamped, so a large step can stop short of the limit.
    const float candidate = pitch + delta;
    if (candidate >= -90.0f && candidate <= 90.0f) pitch = candidate;
}

void Camera::ResetPitch() { pitch = 0.0f; }
