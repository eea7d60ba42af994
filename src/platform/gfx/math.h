#pragma once
// Vectors and 4x4 matrices in the row-vector convention the game's drawing code is written in:
// a point is a row vector and transforms as v' = v * M, so M = A * B applies A first. Matrices are
// row-major, element (r, c) at m[r][c] (index r * 4 + c); translation lives in row 3.
// Projections map depth to 0..1 (near..far) and use a left-handed view space looking down +z.
#include <cmath>

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // this x other into out (out may alias this or other).
    void Cross(const Vec3& other, Vec3& out) const;
    // Component-wise minimum / maximum with another vector, in place (grows bounding boxes).
    void Minimize(const Vec3& other);
    void Maximize(const Vec3& other);

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(const Vec3& a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, const Vec3& a) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3& operator+=(Vec3& a, const Vec3& b) {
    a = a + b;
    return a;
}
inline Vec3& operator-=(Vec3& a, const Vec3& b) {
    a = a - b;
    return a;
}
inline Vec3& operator*=(Vec3& a, float s) {
    a = a * s;
    return a;
}
inline bool operator==(const Vec3& a, const Vec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

float Vec3Dot(const Vec3& a, const Vec3& b);
Vec3 Vec3Cross(const Vec3& a, const Vec3& b);
float Vec3Length(const Vec3& v);
float Vec3LengthSq(const Vec3& v);
// Unit vector along v; a zero (or non-finite length) vector gives (0, 0, 0) rather than NaNs.
Vec3 Vec3Normalize(const Vec3& v);
// Euclidean distance between two points.
float Vec3Distance(const Vec3& a, const Vec3& b);
// a + (b - a) * t
Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float t);

struct Matrix {
    float m[4][4] = {};

    float& operator()(int r, int c) { return m[r][c]; }
    float operator()(int r, int c) const { return m[r][c]; }
    float* data() { return &m[0][0]; }
    const float* data() const { return &m[0][0]; }
    Vec3 TranslationRow() const { return {m[3][0], m[3][1], m[3][2]}; }
};

bool operator==(const Matrix& a, const Matrix& b); // exact, element by element
inline bool operator!=(const Matrix& a, const Matrix& b) { return !(a == b); }
Matrix operator*(const Matrix& a, const Matrix& b); // MatrixMultiply(a, b)

Matrix MatrixIdentity();
bool MatrixIsIdentity(const Matrix& m);
// a * b: the transform that applies a first, then b.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);
Matrix MatrixTranspose(const Matrix& m);
// General inverse. A singular (or non-finite) matrix has no inverse: returns false and sets out to
// the identity, so callers that ignore the result still get finite numbers. determinant may be null.
bool MatrixInverse(const Matrix& m, Matrix& out, float* determinant = nullptr);
float MatrixDeterminant(const Matrix& m);

Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float x, float y, float z);
// Rotations by angle radians; positive angles turn clockwise looking along the axis towards the
// origin in a left-handed frame (about Z: (1,0,0) goes to (cos, sin, 0)).
Matrix MatrixRotationX(float angle);
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);
// About an arbitrary axis (normalised inside; a zero axis gives the identity).
Matrix MatrixRotationAxis(const Vec3& axis, float angle);
// Left-handed view matrix: eye at `eye` looking at `at`, `up` roughly up. Degenerate input
// (eye == at, or up parallel to the view direction) gives a finite matrix, never NaNs.
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
// Left-handed perspective, fovY in radians, aspect = width / height, depth 0 at zn and 1 at zf.
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf);
// Left-handed perspective by view-volume width and height at the near plane.
Matrix MatrixPerspectiveLH(float w, float h, float zn, float zf);
// Left-handed orthographic projection, depth 0 at zn and 1 at zf.
Matrix MatrixOrthoLH(float w, float h, float zn, float zf);
Matrix MatrixOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf);

// (x, y, z, 1) * m, all four results.
Vec4 Vec3Transform(const Vec3& v, const Matrix& m);
// (x, y, z, 1) * m divided by its w (a w of 0 leaves x, y, z undivided).
Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m);
// (x, y, z, 0) * m: directions and normals, no translation.
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m);
Vec4 Vec4Transform(const Vec4& v, const Matrix& m);

// A viewport in pixels with its depth range, as the device's (x, y from the top left).
struct ViewportF {
    float x = 0, y = 0, width = 0, height = 0, minZ = 0, maxZ = 1;
};
// Screen point (pixels, depth in minZ..maxZ) to object space through world * view * projection.
// Any matrix may be null (identity). Returns false (and out = (0,0,0)) when the combined matrix
// cannot be inverted or the viewport is empty.
bool Vec3Project(Vec3& out, const Vec3& v, const ViewportF& vp, const Matrix* proj,
                 const Matrix* view, const Matrix* world);
bool Vec3Unproject(Vec3& out, const Vec3& v, const ViewportF& vp, const Matrix* proj,
                   const Matrix* view, const Matrix* world);

inline constexpr float kPi = 3.14159265358979323846f;
inline float DegToRad(float deg) { return deg * (kPi / 180.0f); }
