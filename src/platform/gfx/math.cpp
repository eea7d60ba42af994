/*
 * Builds 4x4 transforms and does the vector arithmetic around them. Each function depends on its
 * arguments alone, so there is no shared state and no required call order. The builders start from
 * a zeroed Matrix or from the identity and write just the entries that differ. Points pass through
 * Vec4Transform, which the other transform helpers wrap with a w of 1 or 0; projecting and
 * unprojecting first fold world, view and projection into one matrix, and unprojecting then goes
 * through its inverse.
 */
#include "platform/gfx/math.h"

#include <cstring>

// The three components are finished in r before out is written; storing them one by one would
// spoil the later ones when out is also an operand. (1,0,0) x (0,1,0) gives (0,0,1).
void Vec3::Cross(const Vec3& o, Vec3& out) const {
    const Vec3 r{y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    out = r;
}

// A NaN in o compares false and so leaves the current component alone. A box has to start from a
// real point or from very large values, since a default zero vector would hold the minimum at or
// below 0.
void Vec3::Minimize(const Vec3& o) {
    if (o.x < x) x = o.x;
    if (o.y < y) y = o.y;
    if (o.z < z) z = o.z;
}

void Vec3::Maximize(const Vec3& o) {
    if (o.x > x) x = o.x;
    if (o.y > y) y = o.y;
    if (o.z > z) z = o.z;
}

float Vec3Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 Vec3Cross(const Vec3& a, const Vec3& b) {
    Vec3 r;
    a.Cross(b, r);
    return r;
}

float Vec3LengthSq(const Vec3& v) { return Vec3Dot(v, v); }
float Vec3Length(const Vec3& v) { return std::sqrt(Vec3LengthSq(v)); }

Vec3 Vec3Normalize(const Vec3& v) {
    const float len = Vec3Length(v);
    // Written as !(len > 0) so that a NaN length fails too. The finite test catches squares that
    // overflow: a component of 1e20 squares past the float range, the length becomes infinite, and
    // the result is the zero vector.
    if (!(len > 0.0f) || !std::isfinite(len)) return {0, 0, 0};
    return v * (1.0f / len);
}

float Vec3Distance(const Vec3& a, const Vec3& b) { return Vec3Length(a - b); }

// t is not clamped, so values outside 0..1 extrapolate. At t = 1 rounding can leave the result
// slightly off b.
Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

// There is no tolerance: a matrix holding a NaN is unequal even to itself, while 0 and -0 compare
// equal.
bool operator==(const Matrix& a, const Matrix& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c]) return false;
    return true;
}

Matrix operator*(const Matrix& a, const Matrix& b) { return MatrixMultiply(a, b); }

Matrix MatrixIdentity() {
    Matrix m;
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    return m;
}

bool MatrixIsIdentity(const Matrix& m) { return m == MatrixIdentity(); }

// Entry (i, j) is row i of a times column j of b, so the order matters. A translation by (1,0,0)
// times a scaling by 2 has 2 in m[3][0], because the offset is scaled as well; the other order
// leaves 1 there.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
    return r;
}

Matrix MatrixTranspose(const Matrix& m) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[j][i];
    return r;
}

namespace {

// Cofactor expansion in double: the game inverts view and projection products whose entries span
// several orders of magnitude, and single precision loses the far plane's digits.
bool Invert(const Matrix& src, double inv[16], double& det) {
    double m[16];
    for (int i = 0; i < 16; ++i) m[i] = src.data()[i];
    // inv is filled with the adjugate: each cofactor is stored at its transposed position, such as
    // the one of element (0,1) in inv[4]. Nothing is divided by the determinant yet; MatrixInverse
    // does that.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expansion along the first row, whose cofactors sit in the first column of inv: indices 0, 4,
    // 8 and 12.
    det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // The test is for exact zero, so a nearly singular matrix passes here and is left to the range
    // check in MatrixInverse.
    return std::isfinite(det) && det != 0.0;
}

} // namespace

// The verdict of Invert can be ignored because det is written before it is judged; a singular
// matrix simply gives 0.
float MatrixDeterminant(const Matrix& m) {
    double inv[16], det;
    Invert(m, inv, det);
    return float(det);
}

bool MatrixInverse(const Matrix& m, Matrix& out, float* determinant) {
    double inv[16], det;
    const bool ok = Invert(m, inv, det);
    // Reported before the failure test, so the caller also gets the determinant of a matrix that
    // is refused.
    if (determinant) *determinant = float(det);
    if (!ok) {
        out = MatrixIdentity();
        return false;
    }
    Matrix r;
    const double s = 1.0 / det;
    for (int i = 0; i < 16; ++i) {
        const double v = inv[i] * s;
        // A tiny determinant can pass the zero test and still make its reciprocal or a scaled
        // entry overflow. The half-filled r is then dropped, so out never holds a partial inverse.
        if (!std::isfinite(v)) {
            out = MatrixIdentity();
            return false;
        }
        r.data()[i] = float(v);
    }
    out = r;
    return true;
}

Matrix MatrixTranslation(float x, float y, float z) {
    Matrix m = MatrixIdentity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

Matrix MatrixScaling(float x, float y, float z) {
    Matrix m;
    m.m[0][0] = x;
    m.m[1][1] = y;
    m.m[2][2] = z;
    m.m[3][3] = 1;
    return m;
}

// Row i of a rotation is where axis i ends up. Here the y axis goes to (0, c, s), so a quarter
// turn takes +y to +z.
Matrix MatrixRotationX(float a) {
    const float c = std::cos(a), s = std::sin(a);
    Matrix m = MatrixIdentity();
    m.m[1][1] = c;
    m.m[1][2] = s;
    m.m[2][1] = -s;
    m.m[2][2] = c;
    return m;
}

// The minus sign sits in row 0, the reverse of the other two axes, because the cycle runs from z
// to x: the z axis goes to (s, 0, c).
Matrix MatrixRotationY(float a) {
    const float c = std::cos(a), s = std::sin(a);
    Matrix m = MatrixIdentity();
    m.m[0][0] = c;
    m.m[0][2] = -s;
    m.m[2][0] = s;
    m.m[2][2] = c;
    return m;
}

Matrix MatrixRotationZ(float a) {
    const float c = std::cos(a), s = std::sin(a);
    Matrix m = MatrixIdentity();
    m.m[0][0] = c;
    m.m[0][1] = s;
    m.m[1][0] = -s;
    m.m[1][1] = c;
    return m;
}

Matrix MatrixRotationAxis(const Vec3& axis, float a) {
    const Vec3 n = Vec3Normalize(axis);
    // The exact comparison is enough, since Vec3Normalize returns precisely zero for an axis it
    // cannot normalise.
    if (n == Vec3{0, 0, 0}) return MatrixIdentity();
    const float c = std::cos(a), s = std::sin(a), t = 1.0f - c;
    Matrix m = MatrixIdentity();
    // Axis-angle formula with its sine terms placed for row vectors. For n = (0,0,1) it reduces to
    // MatrixRotationZ: m[0][1] is s, m[1][0] is -s and m[2][2] is t + c = 1.
    m.m[0][0] = t * n.x * n.x + c;
    m.m[0][1] = t * n.x * n.y + s * n.z;
    m.m[0][2] = t * n.x * n.z - s * n.y;
    m.m[1][0] = t * n.x * n.y - s * n.z;
    m.m[1][1] = t * n.y * n.y + c;
    m.m[1][2] = t * n.y * n.z + s * n.x;
    m.m[2][0] = t * n.x * n.z + s * n.y;
    m.m[2][1] = t * n.y * n.z - s * n.x;
    m.m[2][2] = t * n.z * n.z + c;
    return m;
}

Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
    Vec3 zaxis = Vec3Normalize(at - eye);
    // With eye equal to at there is no direction, so the view looks along +z.
    if (zaxis == Vec3{0, 0, 0}) zaxis = {0, 0, 1};
    Vec3 xaxis = Vec3Normalize(Vec3Cross(up, zaxis));
    if (xaxis == Vec3{0, 0, 0}) {
        // up is zero or parallel to the view direction: any perpendicular will do.
        const Vec3 helper = std::fabs(zaxis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
        // The 0.9 split keeps helper well away from zaxis. The cross product is then at least
        // about 0.43 long, so this second normalisation cannot collapse to zero.
        xaxis = Vec3Normalize(Vec3Cross(helper, zaxis));
    }
    // Needs no normalising: zaxis and xaxis are perpendicular unit vectors.
    const Vec3 yaxis = Vec3Cross(zaxis, xaxis);
    // The camera axes go into the columns, which inverts the camera's rotation, and row 3 moves
    // eye to the origin. For eye (0,0,-5) looking at the origin with y up, m[3][2] is 5, so the
    // world origin lands 5 units ahead.
    Matrix m;
    m.m[0][0] = xaxis.x;
    m.m[0][1] = yaxis.x;
    m.m[0][2] = zaxis.x;
    m.m[1][0] = xaxis.y;
    m.m[1][1] = yaxis.y;
    m.m[1][2] = zaxis.y;
    m.m[2][0] = xaxis.z;
    m.m[2][1] = yaxis.z;
    m.m[2][2] = zaxis.z;
    m.m[3][0] = -Vec3Dot(xaxis, eye);
    m.m[3][1] = -Vec3Dot(yaxis, eye);
    m.m[3][2] = -Vec3Dot(zaxis, eye);
    m.m[3][3] = 1;
    return m;
}

// m[2][3] = 1 copies view z into w, and the later divide by w makes the perspective. With zn = 1
// and zf = 5, m[2][2] is 1.25 and m[3][2] is -1.25: z = 1 gives 0 / 1 = 0, and z = 5 gives 5 / 5 =
// 1. The planes must differ, and aspect and fovY must not be zero.
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    Matrix m;
    m.m[0][0] = xScale;
    m.m[1][1] = yScale;
    m.m[2][2] = zf / (zf - zn);
    m.m[2][3] = 1;
    m.m[3][2] = -zn * zf / (zf - zn);
    return m;
}

// At z = zn a point at x = w / 2 gets clip x = zn and w = zn, so it lands on the edge at 1. The
// depth terms equal those of MatrixPerspectiveFovLH, with the minus sign moved into the
// denominator.
Matrix MatrixPerspectiveLH(float w, float h, float zn, float zf) {
    Matrix m;
    m.m[0][0] = 2 * zn / w;
    m.m[1][1] = 2 * zn / h;
    m.m[2][2] = zf / (zf - zn);
    m.m[2][3] = 1;
    m.m[3][2] = zn * zf / (zn - zf);
    return m;
}

// w stays 1, so depth is linear: (z - zn) / (zf - zn).
Matrix MatrixOrthoLH(float w, float h, float zn, float zf) {
    Matrix m;
    m.m[0][0] = 2 / w;
    m.m[1][1] = 2 / h;
    m.m[2][2] = 1 / (zf - zn);
    m.m[3][2] = zn / (zn - zf);
    m.m[3][3] = 1;
    return m;
}

// With l = 0 and r = 800 the x scale is 1/400 and the offset -1, so 0 maps to -1 and 800 to 1.
// Passing b = 600 and t = 0 makes the y scale negative, which puts y = 0 at the top.
Matrix MatrixOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
    Matrix m;
    m.m[0][0] = 2 / (r - l);
    m.m[1][1] = 2 / (t - b);
    m.m[2][2] = 1 / (zf - zn);
    m.m[3][0] = (l + r) / (l - r);
    m.m[3][1] = (t + b) / (b - t);
    m.m[3][2] = zn / (zn - zf);
    m.m[3][3] = 1;
    return m;
}

Vec4 Vec4Transform(const Vec4& v, const Matrix& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2],
            v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3]};
}

Vec4 Vec3Transform(const Vec3& v, const Matrix& m) { return Vec4Transform({v.x, v.y, v.z, 1}, m); }

Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m) {
    const Vec4 r = Vec3Transform(v, m);
    // Only an exact zero skips the divide. A negative w, as for a point behind the eye in a
    // perspective view, still divides and mirrors x and y.
    if (r.w == 0.0f) return {r.x, r.y, r.z};
    const float inv = 1.0f / r.w;
    return {r.x * inv, r.y * inv, r.z * inv};
}

// The w of 0 cancels row 3, so translation drops out. The result keeps any scale in m and is not
// normalised.
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m) {
    const Vec4 r = Vec4Transform({v.x, v.y, v.z, 0}, m);
    return {r.x, r.y, r.z};
}

namespace {

// The parameters are listed in the reverse of the order applied: world first, then view, then
// proj. A null matrix is skipped, which equals multiplying by the identity.
Matrix Combined(const Matrix* proj, const Matrix* view, const Matrix* world) {
    Matrix m = world ? *world : MatrixIdentity();
    if (view) m = m * *view;
    if (proj) m = m * *proj;
    return m;
}

} // namespace

bool Vec3Project(Vec3& out, const Vec3& v, const ViewportF& vp, const Matrix* proj,
                 const Matrix* view, const Matrix* world) {
    // Clip y points up and screen y down, hence 1 - c.y. In an 800 x 600 viewport at (0,0), the
    // clip-space centre (0,0) lands on (400, 300).
    const Vec3 c = Vec3TransformCoord(v, Combined(proj, view, world));
    out = {vp.x + (1.0f + c.x) * vp.width * 0.5f, vp.y + (1.0f - c.y) * vp.height * 0.5f,
           vp.minZ + c.z * (vp.maxZ - vp.minZ)};
    return true;
}

bool Vec3Unproject(Vec3& out, const Vec3& v, const ViewportF& vp, const Matrix* proj,
                   const Matrix* view, const Matrix* world) {
    // out is cleared before v is read, so the two must not be the same object.
    out = {0, 0, 0};
    const float depthRange = vp.maxZ - vp.minZ;
    if (!(vp.width > 0) || !(vp.height > 0)) return false;
    Matrix inv;
    if (!MatrixInverse(Combined(proj, view, world), inv)) return false;
    // Undoes the viewport mapping of Vec3Project: x = 400 in a viewport 800 wide gives 0. A flat
    // depth range has no inverse, so its depth is taken as 0, the near plane.
    const Vec3 ndc{(v.x - vp.x) * 2.0f / vp.width - 1.0f, 1.0f - (v.y - vp.y) * 2.0f / vp.height,
                   depthRange != 0.0f ? (v.z - vp.minZ) / depthRange : 0.0f};
    out = Vec3TransformCoord(ndc, inv);
    return true;
}
