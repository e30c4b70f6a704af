// Sunrise and sunset of a point and a date in UTC, and whether the sun is up at a moment. Used by
// the engine's start-up (automatic night display) and the live position's display fields.
#pragma once

#include <cstdint>

#include "base/time_values.h"
#include "geodesy/point.h"
#include "geodesy/rect_coord.h"

// Julian day at 0 h of a date (Meeus), single precision.
float Dia_Juliano(int year, int month, int day);

enum SunPositionAlgotithm : int32_t {
    SUN_NOAA = 0,
    SUN_NOAA_FULL = 1,
    SUN_COMPACT = 2,
};

// Sunrise and sunset calculator. A plain value; one instance belongs to one user (not locked).
// A result is reused while the date is unchanged, the point stays within 0.1 degree and less than
// 3 minutes have passed.
class TSunPosition {
public:
    TSunPosition() = default;
    TSunPosition(const TPuntoCoord& punto, int day, int month, int year);
    TSunPosition(const TPuntoCoord& punto, const TTempsUTC& t);

    void SetAlgorithm(SunPositionAlgotithm a);
    void calcSun(const TPuntoCoord& punto, int day, int month, int year);
    void calcSun(const TPuntoCoord& punto, const TTempsUTC& t);
    void getSunRise(TTempsUTC& out);
    void getSunSet(TTempsUTC& out);
    // True strictly between a sunrise and the following sunset; always true in a polar day and
    // false in a polar night.
    bool IsSunOn(const TTempsUTC& t);
    // 1 when the sun stays up all day at the last calculation, -1 when it stays down, 0 otherwise.
    int EstadoPolar() const { return polar_; }

private:
    bool MustRecalculate(const TPuntoCoord& punto, bool con_hora, int day, int month, int year, int hour, int minute,
                         int second);
    void Calcula();
    void CalSunNOAA();
    void CalSunNOAAFull();
    void CalSunCompact();
    void calcSunriseSunsetUTC(float jd, float lat, float lon);
    void getTime(float minutos, TTempsUTC& out) const;
    void Fija_Polar(int estado);

    static float calcTimeJulianCent(float jd);
    static float calcJDFromJulianCent(float t);
    static float calcGeomMeanLongSun(float t);
    static float calcGeomMeanAnomalySun(float t);
    static float calcEccentricityEarthOrbit(float t);
    static float calcSunEqOfCenter(float t);
    static float calcSunTrueLong(float t);
    static float calcSunApparentLong(float t);
    static float calcMeanObliquityOfEcliptic(float t);
    static float calcObliquityCorrection(float t);
    static float calcSunDeclination(float t);
    static float calcEquationOfTime(float t);
    static float calcHourAngleSunrise(float lat, float dec);
    static float calcHourAngleSunset(float lat, float dec);
    static float calcSolNoonUTC(float t, float longitude);
    static bool isLeapYear(int year);
    static float radToDeg(float r);
    static float degToRad(float d);

    TRectCoord area_;
    int day_ = -1, month_ = -1, year_ = -1;
    int hour_ = -1, minute_ = -1, second_ = -1;
    bool con_hora_ = false;
    SunPositionAlgotithm algorithm_ = SUN_COMPACT;
    TTempsUTC sunrise_;
    TTempsUTC sunset_;
    float longitude_ = 0.0f;
    float latitude_ = 0.0f;
    int polar_ = 0;
};
