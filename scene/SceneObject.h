// Placed objects of the scene. Every matrix product is formed on OpenGL's modelview stack and
// read back, so the operations below that touch a matrix need a current rendering context with
// GL_MODELVIEW as the matrix mode; only SetIdentity and TransformPoint compute by hand.
#pragma once

#include <cstddef>

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vec3() = default;
    Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    void Set(float x_, float y_, float z_) {
        x = x_;
        y = y_;
        z = z_;
    }
};
static_assert(sizeof(Vec3) == 12, "Vec3 is read by OpenGL as three packed floats");

// RGBA colour, four 32-bit floats.
struct Colour {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;

    const float* Data() const { return &red; }
};
static_assert(sizeof(Colour) == 16, "Colour is handed to OpenGL as four packed floats");

// Sixteen floats in OpenGL column-major order: element k lies in column k / 4, row k % 4;
// the translation is in elements 12, 13 and 14.
struct Matrix4 {
    float m[16] = {};

    float& operator[](std::size_t k) { return m[k]; }
    float operator[](std::size_t k) const { return m[k]; }
    float* Data() { return m; }
    const float* Data() const { return m; }
    // Element by element, as floats compare.
    bool operator==(const Matrix4&) const = default;
};

class SceneObject {
public:
    // Identity matrix; no OpenGL call, so static objects can be built before any context exists.
    SceneObject();

    // The four virtual operations, in slot order.
    virtual void ApplyTransform();  // glMultMatrixf(matrix)
    virtual float* GetMatrix();     // pointer to the 16 floats of matrix
    virtual Vec3 GetDirection();    // negated third column
    virtual Vec3 GetPosition();     // negated translation
    // After the four slots; lets an owner delete a mesh, light or camera it holds.
    virtual ~SceneObject() = default;

    void SetIdentity();
    void TranslateGlobal(float x, float y, float z);            // matrix := T * A
    void RotateGlobal(float angle, float x, float y, float z);  // matrix := R * A
    void TranslateLocal(float x, float y, float z);             // matrix := matrix * T
    void RotateLocal(float angle, float x, float y, float z);   // matrix := matrix * R
    // Scales in the object's own frame (matrix := A * S); on a fresh object this is
    // diag(s, s, s, 1).
    void Scale(float s);
    void TransformPoint(Vec3& p) const;

    Matrix4 matrix;
};

// A viewing transformation from world to eye coordinates. The pitch is kept apart from matrix
// so that turning and moving stay level while the view tilts within -90 ... 90 degrees.
class Camera : public SceneObject {
public:
    void ApplyTransform() override;  // Rx(pitch) * matrix
    float* GetMatrix() override;     // computes viewMatrix; leaves the modelview as it was
    Vec3 GetPosition() override;     // from a freshly computed viewMatrix

    void Yaw(float angle);
    void MoveForward(float distance);
    void MoveVertical(float distance);
    void AddPitch(float delta);  // a step that would leave -90 ... 90 is refused whole
    void ResetPitch();

    float pitch = 0.0f;
    Matrix4 viewMatrix;
};
