// Angle normalisation, shape tests and point-to-segment geometry of the 2D vector library.
#include "graphics/vector_math.h"

#include <algorithm>

float NormalizeAnglePi(float a) {
    const float pi = float(kPi);
    const float twoPi = float(2.0 * kPi);
    while (a > pi)
        a -= twoPi;
    while (a < -pi)
        a += twoPi;
    return a;
}

double NormalizeAngle2Pi(double a) {
    const double twoPi = 2.0 * kPi;
    while (a > twoPi)
        a -= twoPi;
    while (a < 0.0)
        a += twoPi;
    return a;
}

bool IsNearlyAxisAligned(const vector2D& p0, const vector2D& p1) {
    vector2D d = p0 - p1;
    if (!d.Normalize()) return true;
    return std::fabs(d.x * d.y) < 0.01;
}

bool IsWellShapedTriangle(const vector2D& p0, const vector2D& p1, const vector2D& p2) {
    double e0 = (p0 - p1).Length();
    double e1 = (p1 - p2).Length();
    double e2 = (p0 - p2).Length();
    double l = std::max(e0, std::max(e1, e2));
    if (l < 1e-9 || e0 / l < 0.001 || e1 / l < 0.001) return false;
    return !(std::fabs(vector2D::Cross((p0 - p1) / e0, (p1 - p2) / e1)) < 0.001);
}

int SegmentPointPosition(const vector2D& a, const vector2D& p, const vector2D& b, double tolerance) {
    double coincide = 1e-10;
    double direction = 1e-5;
    // Short segments with small coordinates (degrees) need far finer tolerances.
    if (DistanceSquared2D(a, b) < 1.0 && std::fabs(a.y) < 100.0) {
        coincide = 1e-18;
        direction = 1e-12;
    }
    if (tolerance > 0.0) coincide = tolerance;
    vector2D ap = a - p;
    vector2D bp = b - p;
    if (std::fabs(ap.x) + std::fabs(ap.y) < coincide || std::fabs(bp.x) + std::fabs(bp.y) < coincide) return 2;
    double t = vector2D::Dot(ap, bp);
    if (t < -direction) return 1;
    if (t >= direction) return 0;
    return 2;
}

double PerpendicularDistanceToSegment(const vector2D& p, const vector2D& a, const vector2D& b, vector2D* foot) {
    double d1 = (b - p).Length();
    double d2 = (b - a).Length();
    if (d2 < 1e-5) {
        if (foot) *foot = a;
        return d1;
    }
    if (d1 < 1e-5) {
        if (foot) *foot = b;
        return 0.0;
    }
    vector2D u1 = (b - p) / d1;
    vector2D u2 = (b - a) / d2;
    double s = std::fabs(vector2D::Cross(u1, u2));
    if (s >= 1e-6) {
        double h = s * d1;
        double x = std::sqrt(std::max(0.0, d1 * d1 - h * h));
        vector2D c1 = b + u2 * x;
        vector2D c2 = b - u2 * x;
        vector2D f = (DistanceSquared2D(c1, p) < DistanceSquared2D(c2, p)) ? c1 : c2;
        if (foot) *foot = f;
        return SegmentPointPosition(a, f, b, 0.0) == 1 ? h : -1.0;
    }
    if (SegmentPointPosition(a, p, b, 0.0) == 1) {
        if (foot) *foot = p;
        return 0.0;
    }
    return -1.0;
}

double TLine2D::Distance(const vector2D& p, vector2D* foot) const {
    if (std::fabs(direction.x) < 1e-7 && std::fabs(direction.y) < 1e-7 && !foot) return (p - origin).Length();
    return PerpendicularDistanceToSegment(p, origin, origin + direction, foot);
}
