#include "scene/Light.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// Degrees per radian as the light has always used it: the single-precision constant, which is a
// little above 180 / pi.
constexpr float kDegreesPerRadian = 57.295826f;

// matrix := T(origin) * R, where R turns `from` (+z when fromPlusZ, otherwise -z) onto `to`.
// Formed on the modelview stack; the matrix mode that was current is restored and the modelview
// is left holding the result. A zero `to` gives no rotation.
void Orient(Matrix4& matrix, const Vec3& origin, bool fromPlusZ, const Vec3& to) {
    float axisX = fromPlusZ ? -to.y : to.y;
    float axisY = fromPlusZ ? to.x : -to.x;
    if (to.x == 0.0f && to.y == 0.0f) {
        // Parallel or antiparallel to z: the cross product vanishes, any axis in the xy plane
        // serves.
        axisX = 1.0f;
        axisY = 0.0f;
    }
    const float length = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
    float angle = 0.0f;
    if (length > 0.0f) {
        const float cosine = (fromPlusZ ? to.z : -to.z) / length;
        // Rounding can take the quotient a hair past 1 for a vector along z.
        angle = std::acos(std::fmin(1.0f, std::fmax(-1.0f, cosine))) * kDegreesPerRadian;
    }

    glPushAttrib(GL_TRANSFORM_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(origin.x, origin.y, origin.z);
    glRotatef(angle, axisX, axisY, 0.0f);
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix.Data());
    glPopAttrib();
}

}  // namespace

Light::Light() : lightId(GL_LIGHT0) { SetDefaults(); }

Vec3 Light::GetPosition() { return Vec3(lightPosition[0], lightPosition[1], lightPosition[2]); }

void Light::SetDefaults() {
    lightPosition[0] = 0.0f;
    lightPosition[1] = 0.0f;
    lightPosition[2] = 1.0f;
    lightPosition[3] = 0.0f;
    positional = false;
    ambient = Colour{0.0f, 0.0f, 0.0f, 1.0f};
    diffuse = Colour{1.0f, 1.0f, 1.0f, 1.0f};
    specular = Colour{1.0f, 1.0f, 1.0f, 1.0f};
    spotDirection = Vec3(0.0f, 0.0f, -1.0f);
    spotCutoff = 180.0f;
    spotExponent = 0.0f;
    constantAttenuation = 1.0f;
    linearAttenuation = 0.0f;
    quadraticAttenuation = 0.0f;
    SetIdentity();
}

void Light::SetPosition(float x, float y, float z, bool isPositional) {
    lightPosition[0] = x;
    lightPosition[1] = y;
    lightPosition[2] = z;
    lightPosition[3] = isPositional ? 1.0f : 0.0f;
    positional = isPositional;
}

void Light::SetColours(const Colour& newAmbient, const Colour& newDiffuse,
                       const Colour& newSpecular) {
    ambient = newAmbient;
    diffuse = newDiffuse;
    specular = newSpecular;
}

void Light::SetSpot(float x, float y, float z, float cutoff, float exponent) {
    spotDirection = Vec3(x, y, z);
    spotCutoff = cutoff;
    spotExponent = exponent;
}

void Light::SetAttenuation(float constant, float linear, float quadratic) {
    constantAttenuation = constant;
    linearAttenuation = linear;
    quadraticAttenuation = quadratic;
}

bool Light::Enable() {
    GLint count = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLenum candidate = GL_LIGHT0 + static_cast<GLenum>(i);
        GLboolean enabled = GL_TRUE;
        glGetBooleanv(candidate, &enabled);
        if (enabled == GL_FALSE) {
            lightId = candidate;
            glEnable(lightId);
            return true;
        }
    }
    return false;
}

void Light::Disable() { glDisable(lightId); }

void Light::Apply() {
    // The position goes out as stored, before a directional light is normalised below.
    glLightfv(lightId, GL_POSITION, lightPosition);
    glLightfv(lightId, GL_AMBIENT, ambient.Data());
    glLightfv(lightId, GL_DIFFUSE, diffuse.Data());
    glLightfv(lightId, GL_SPECULAR, specular.Data());
    if (positional) {
        glLightfv(lightId, GL_SPOT_DIRECTION, &spotDirection.x);
        glLightf(lightId, GL_SPOT_CUTOFF, spotCutoff);
        glLightf(lightId, GL_SPOT_EXPONENT, spotExponent);
    }
    glLightf(lightId, GL_CONSTANT_ATTENUATION, constantAttenuation);
    glLightf(lightId, GL_LINEAR_ATTENUATION, linearAttenuation);
    glLightf(lightId, GL_QUADRATIC_ATTENUATION, quadraticAttenuation);

    if (positional) {
        const Vec3 origin(lightPosition[0], lightPosition[1], lightPosition[2]);
        Orient(matrix, origin, false, spotDirection);
        return;
    }
    const float x = lightPosition[0];
    const float y = lightPosition[1];
    const float z = lightPosition[2];
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0f) {
        // No direction to normalise or orient to: keep the stored values rather than NaNs.
        return;
    }
    lightPosition[0] = x / length;
    lightPosition[1] = y / length;
    lightPosition[2] = z / length;
    Orient(matrix, Vec3(), true, GetPosition());
}

void Light::ApplyPosition(Camera& camera) {
    glLoadIdentity();
    camera.ApplyTransform();
    glLightfv(lightId, GL_POSITION, lightPosition);
    if (positional) {
        glLightfv(lightId, GL_SPOT_DIRECTION, &spotDirection.x);
    }
}

void Light::UpdateDirectionFromMatrix() {
    if (positional) {
        return;
    }
    lightPosition[0] = matrix[8];
    lightPosition[1] = matrix[9];
    lightPosition[2] = matrix[10];
}
