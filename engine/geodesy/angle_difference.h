// Differences of two angles reduced to one turn around zero, in radians and in whole degrees. The road
// search and the map labels compare bearings with them.
#pragma once

// a - b in radians, reduced by whole turns into -pi..pi (lowered while above pi, then raised while
// below -pi). Not finite in, not finite out.
double AngleDifferenceD(double a, double b);
// a - b in whole degrees, reduced into -179..180 (half a turn either way is 180).
int AngleDifferenceDeg(int a, int b);
