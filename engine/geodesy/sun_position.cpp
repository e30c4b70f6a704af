// Sunrise and sunset.
//
// Two methods. The compact method (the default) takes the sun's ecliptic longitude from a two-term
// equation of centre, the declination and equation of time from it at the whole Julian day before
// the date (noon of the previous day), corrects the half-day arc linearly for the change of
// declination and for the 50' of refraction and semi-diameter, and rounds to the minute: within
// about 2.5 minutes of a precise almanac up to 60 degrees of latitude, about 3 minutes beyond.
// The NOAA method evaluates the published NOAA solar calculator equations at solar noon and refines
// each event once: within 2 minutes. Both run in single precision, as for a processor without
// floating point.
//
// Where the sun does not cross the horizon on the date (polar day or night) the hour angle has no
// value: the calculator then reports the whole day as day (sunrise at 0 h, sunset at 24 h) or as
// night (sunrise and sunset both at 0 h) and IsSunOn answers accordingly.
#include "geodesy/sun_position.h"

#include <cmath>

namespace {
constexpr int kSegundosDia = 86400;
constexpr float kRadAGradF = 57.2957763671875f;
// Minutes after which a result at the same place is computed again.
constexpr int kMinutosReuso = 3;
// Half side of the area within which a result is reused, degrees.
constexpr float kRadioReuso = 0.1f;

// Moves a time by whole days.
void Suma_Dias(TTempsUTC& t, int n) {
    t.Normaliza();
    t += TDifTemps(static_cast<double>(kSegundosDia) * n);
}
} // namespace

float Dia_Juliano(int year, int month, int day) {
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    double a = std::floor(0.01 * year);
    double b = 2 - a + std::floor(a / 4);
    double jd = std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day + b - 1524.5;
    return static_cast<float>(jd);
}

// ---- TSunPosition -------------------------------------------------------------------------------

TSunPosition::TSunPosition(const TPuntoCoord& punto, int day, int month, int year) {
    calcSun(punto, day, month, year);
}

TSunPosition::TSunPosition(const TPuntoCoord& punto, const TTempsUTC& t) {
    calcSun(punto, t);
}

void TSunPosition::SetAlgorithm(SunPositionAlgotithm a) {
    algorithm_ = a;
    --year_;
}

bool TSunPosition::MustRecalculate(const TPuntoCoord& punto, bool con_hora, int day, int month, int year, int hour,
                                   int minute, int second) {
    if (day == day_ && month == month_ && year == year_) {
        if (!con_hora) return false;
        if (hour * 60 + minute < hour_ * 60 + minute_ + kMinutosReuso && area_.Contiene(punto)) return false;
    }
    double r = static_cast<double>(kRadioReuso);
    TPuntoCoord a, b;
    a.De_Doubles(punto.Longitud() - r, punto.Latitud() - r);
    b.De_Doubles(punto.Longitud() + r, punto.Latitud() + r);
    area_ = TRectCoord(a, b);
    day_ = day;
    month_ = month;
    year_ = year;
    hour_ = hour;
    minute_ = minute;
    second_ = second;
    con_hora_ = con_hora;
    return true;
}

void TSunPosition::calcSun(const TPuntoCoord& punto, int day, int month, int year) {
    if (!MustRecalculate(punto, false, day, month, year, 0, 0, 0)) return;
    latitude_ = static_cast<float>(punto.Latitud());
    longitude_ = static_cast<float>(punto.Longitud());
    Calcula();
}

void TSunPosition::calcSun(const TPuntoCoord& punto, const TTempsUTC& t) {
    if (!MustRecalculate(punto, true, t.dia, t.mes, t.anyo, t.hora, t.minuto, static_cast<int>(t.segundos))) return;
    latitude_ = static_cast<float>(punto.Latitud());
    longitude_ = static_cast<float>(punto.Longitud());
    Calcula();
}

void TSunPosition::Calcula() {
    polar_ = 0;
    switch (algorithm_) {
    case SUN_NOAA:
        CalSunNOAA();
        break;
    case SUN_NOAA_FULL:
        CalSunNOAAFull();
        break;
    default:
        CalSunCompact();
        break;
    }
}

void TSunPosition::Fija_Polar(int estado) {
    polar_ = estado;
    TTempsUTC t;
    t.dia = day_;
    t.mes = month_;
    t.anyo = year_;
    sunrise_ = t;
    sunset_ = t;
    if (estado > 0) sunset_.hora = 24;
}

void TSunPosition::getSunRise(TTempsUTC& out) {
    sunrise_.Normaliza();
    out = sunrise_;
}

void TSunPosition::getSunSet(TTempsUTC& out) {
    sunset_.Normaliza();
    out = sunset_;
}

bool TSunPosition::IsSunOn(const TTempsUTC& t) {
    if (polar_ != 0) return polar_ > 0;
    sunrise_.Normaliza();
    sunset_.Normaliza();
    if (!(sunrise_ < sunset_)) return false;
    while (t > sunset_) {
        Suma_Dias(sunrise_, 1);
        Suma_Dias(sunset_, 1);
    }
    while (sunrise_ > t) {
        Suma_Dias(sunrise_, -1);
        Suma_Dias(sunset_, -1);
    }
    return sunrise_ < t && t < sunset_;
}

// ---- Compact method -----------------------------------------------------------------------------

void TSunPosition::CalSunCompact() {
    const double kDosPi = 6.2831854820251465;
    float c = std::trunc(Dia_Juliano(year_, month_, day_));
    float d = c - 2444000.5f;
    float w = d * 8.22e-07f + 4.932040214538574f;
    float M = d * 0.0172019f + 2.12344f;
    M = static_cast<float>(M - std::floor(M * 0.15915494) * kDosPi);
    float v = static_cast<float>(M + 0.03343600034713745 * std::sin(M) + 0.0003493644122543049 * std::sin(2 * M));
    if (v < 0) v += 6.2831855f;
    float l = v + w;
    l = static_cast<float>(l - std::floor(l * 0.15915494) * kDosPi);
    float r = static_cast<float>((c - 2415020.5) * 0.002737909255830788);
    float e = (23.452294f - (5.9e-07f * r + 0.46845f) * r / 3600.0f) * 0.017453292f;
    float s = std::asin(std::sin(e) * std::sin(l));
    float s_grados = s * kRadAGradF;
    float L = M + w;
    float E = static_cast<float>(459.77801629301393 * std::sin(M)) +
              static_cast<float>(4.804105597618557 * std::sin(2 * M)) +
              static_cast<float>(12.718701457763592 * std::sin(4 * L)) -
              static_cast<float>(591.4299658925265 * std::sin(2 * L));
    float phi = latitude_ * 0.017453292f;
    float arg0 = -std::tan(phi) * std::tan(s);
    if (!(arg0 > -1.0f && arg0 < 1.0f)) {
        Fija_Polar(arg0 <= -1.0f ? 1 : -1);
        return;
    }
    float H0 = std::acos(arg0) * kRadAGradF;
    float k = std::cos(l) / std::cos(s) * std::sin(e) * 0.9856f;

    auto evento = [&](float decl_grados, float signo, TTempsUTC& out) -> bool {
        float decl = decl_grados * 0.017453292f;
        float h = signo * std::acos(-std::tan(phi) * std::tan(decl));
        float dh = 5.0f / (6.0f * std::sin(h) * std::cos(decl) * std::cos(phi));
        float t = (dh + h * kRadAGradF) * 0.06666667f + E / 3600.0f - longitude_ * 0.06666667f + 12.0f;
        if (!std::isfinite(t)) return false;
        while (t < 0)
            t += 24;
        while (t > 24)
            t -= 24;
        int hora = static_cast<int>(std::floor(t));
        int minuto = static_cast<int>(std::floor((t - hora) * 60 + 0.5f));
        if (minuto >= 60) {
            minuto -= 60;
            ++hora;
        }
        out = TTempsUTC();
        out.dia = day_;
        out.mes = month_;
        out.anyo = year_;
        out.hora = hora;
        out.minuto = minuto;
        return true;
    };
    float sr = s_grados + (180.0f - H0) * k * (1.0f / 360.0f);
    float ss = s_grados + (180.0f + H0) * k / 360.0f;
    if (!evento(sr, -1.0f, sunrise_) || !evento(ss, 1.0f, sunset_)) {
        // On the edge of a polar day or night the refined declination leaves the horizon.
        Fija_Polar(arg0 < 0 ? 1 : -1);
        return;
    }
    if (sunset_ < sunrise_) Suma_Dias(sunset_, 1);
}

// ---- NOAA method --------------------------------------------------------------------------------

bool TSunPosition::isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

float TSunPosition::radToDeg(float r) {
    return 180.0f * r / 3.1415927f;
}

float TSunPosition::degToRad(float d) {
    return 3.1415927f * d / 180.0f;
}

float TSunPosition::calcTimeJulianCent(float jd) {
    return (jd - 2451545.0f) / 36525.0f;
}

float TSunPosition::calcJDFromJulianCent(float t) {
    return t * 36525.0f + 2451545.0f;
}

float TSunPosition::calcGeomMeanLongSun(float t) {
    float l0 = 280.46646f + t * (36000.76983f + 0.0003032f * t);
    while (l0 > 360.0f)
        l0 -= 360.0f;
    while (l0 < 0.0f)
        l0 += 360.0f;
    return l0;
}

float TSunPosition::calcGeomMeanAnomalySun(float t) {
    return 357.52911f + t * (35999.05029f - 0.0001537f * t);
}

float TSunPosition::calcEccentricityEarthOrbit(float t) {
    return 0.016708634f - t * (0.000042037f + 0.0000001267f * t);
}

float TSunPosition::calcSunEqOfCenter(float t) {
    float m = degToRad(calcGeomMeanAnomalySun(t));
    return std::sin(m) * (1.914602f - t * (0.004817f + 0.000014f * t)) + std::sin(2 * m) * (0.019993f - 0.000101f * t) +
           std::sin(3 * m) * 0.000289f;
}

float TSunPosition::calcSunTrueLong(float t) {
    return calcGeomMeanLongSun(t) + calcSunEqOfCenter(t);
}

float TSunPosition::calcSunApparentLong(float t) {
    float omega = 125.04f - 1934.136f * t;
    return calcSunTrueLong(t) - 0.00569f - 0.00478f * std::sin(degToRad(omega));
}

float TSunPosition::calcMeanObliquityOfEcliptic(float t) {
    float segundos = 21.448f - t * (46.8150f + t * (0.00059f - t * 0.001813f));
    return 23.0f + (26.0f + segundos / 60.0f) / 60.0f;
}

float TSunPosition::calcObliquityCorrection(float t) {
    float omega = 125.04f - 1934.136f * t;
    return calcMeanObliquityOfEcliptic(t) + 0.00256f * std::cos(degToRad(omega));
}

float TSunPosition::calcSunDeclination(float t) {
    float e = calcObliquityCorrection(t);
    float lambda = calcSunApparentLong(t);
    return radToDeg(std::asin(std::sin(degToRad(e)) * std::sin(degToRad(lambda))));
}

float TSunPosition::calcEquationOfTime(float t) {
    float epsilon = calcObliquityCorrection(t);
    float l0 = calcGeomMeanLongSun(t);
    float e = calcEccentricityEarthOrbit(t);
    float m = calcGeomMeanAnomalySun(t);
    float y = std::tan(degToRad(epsilon) / 2.0f);
    y *= y;
    float sin2l0 = std::sin(2.0f * degToRad(l0));
    float sinm = std::sin(degToRad(m));
    float cos2l0 = std::cos(2.0f * degToRad(l0));
    float sin4l0 = std::sin(4.0f * degToRad(l0));
    float sin2m = std::sin(2.0f * degToRad(m));
    float etime =
        y * sin2l0 - 2.0f * e * sinm + 4.0f * e * y * sinm * cos2l0 - 0.5f * y * y * sin4l0 - 1.25f * e * e * sin2m;
    return radToDeg(etime) * 4.0f;
}

float TSunPosition::calcHourAngleSunrise(float lat, float dec) {
    float lat_r = degToRad(lat), dec_r = degToRad(dec);
    return std::acos(std::cos(1.5853349226598028f) / (std::cos(lat_r) * std::cos(dec_r)) -
                     std::tan(lat_r) * std::tan(dec_r));
}

float TSunPosition::calcHourAngleSunset(float lat, float dec) {
    return -calcHourAngleSunrise(lat, dec);
}

float TSunPosition::calcSolNoonUTC(float t, float longitude) {
    float tnoon = calcTimeJulianCent(calcJDFromJulianCent(t) + longitude / 360.0f);
    float eq = calcEquationOfTime(tnoon);
    float noon = 720.0f + longitude * 4.0f - eq;
    float newt = calcTimeJulianCent(calcJDFromJulianCent(t) - 0.5f + noon / 1440.0f);
    eq = calcEquationOfTime(newt);
    return 720.0f + longitude * 4.0f - eq;
}

void TSunPosition::getTime(float minutos, TTempsUTC& out) const {
    float h = minutos / 60.0f;
    int hora = static_cast<int>(std::floor(h));
    float f = (h - hora) * 60.0f;
    int minuto = static_cast<int>(std::floor(f));
    int segundo = static_cast<int>(std::floor((f - minuto) * 60.0f + 0.5f));
    out = TTempsUTC();
    out.dia = day_;
    out.mes = month_;
    out.anyo = year_;
    out.hora = hora;
    out.minuto = minuto;
    out.segundos = static_cast<float>(segundo);
}

void TSunPosition::calcSunriseSunsetUTC(float jd, float lat, float lon) {
    float t = calcTimeJulianCent(jd);
    float noon = calcSolNoonUTC(t, lon);
    // The argument of the hour angle's arc cosine tells a polar day (below -1) from a night (above 1).
    auto polar = [&](float dec) {
        float lat_r = degToRad(lat), dec_r = degToRad(dec);
        float arg =
            std::cos(1.5853349226598028f) / (std::cos(lat_r) * std::cos(dec_r)) - std::tan(lat_r) * std::tan(dec_r);
        return arg < -1.0f ? 1 : (arg > 1.0f ? -1 : 0);
    };

    float tnoon = calcTimeJulianCent(jd + noon / 1440.0f);
    float eq = calcEquationOfTime(tnoon);
    float dec = calcSunDeclination(tnoon);
    if (int p = polar(dec)) {
        Fija_Polar(p);
        return;
    }
    float rise = 720.0f + 4.0f * (lon - radToDeg(calcHourAngleSunrise(lat, dec))) - eq;
    float tr = calcTimeJulianCent(jd + rise / 1440.0f);
    eq = calcEquationOfTime(tr);
    dec = calcSunDeclination(tr);
    rise = 720.0f + 4.0f * (lon - radToDeg(calcHourAngleSunrise(lat, dec))) - eq;
    float set = 720.0f + 4.0f * (lon - radToDeg(calcHourAngleSunset(lat, dec))) - eq;
    float ts = calcTimeJulianCent(jd + set / 1440.0f);
    eq = calcEquationOfTime(ts);
    dec = calcSunDeclination(ts);
    set = 720.0f + 4.0f * (lon - radToDeg(calcHourAngleSunset(lat, dec))) - eq;
    if (!std::isfinite(rise) || !std::isfinite(set)) {
        int p = polar(dec);
        Fija_Polar(p != 0 ? p : 1);
        return;
    }
    getTime(rise, sunrise_);
    getTime(set, sunset_);
}

void TSunPosition::CalSunNOAA() {
    float jd = Dia_Juliano(year_, month_, day_);
    // The NOAA equations count longitude positive to the west.
    calcSunriseSunsetUTC(jd, latitude_, -longitude_);
}

void TSunPosition::CalSunNOAAFull() {
    CalSunNOAA();
    // The sun's position at the time asked is evaluated as the NOAA calculator does; nothing reads it.
    float t = calcTimeJulianCent(Dia_Juliano(year_, month_, day_) + (hour_ * 60 + minute_) / 1440.0f);
    static_cast<void>(calcSunDeclination(t));
}
