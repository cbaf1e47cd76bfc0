// The mathematical functions that the 2D layer and libpng call, on the x87 unit.

#include <cstdint>

namespace {

// From here up, every double is a whole number.
constexpr double kAlwaysWhole = 0x1p52;

}  // namespace

extern "C" {

double trunc(double x) { return __builtin_fabs(x) < kAlwaysWhole ? static_cast<double>(static_cast<int64_t>(x)) : x; }
double floor(double x) { return trunc(x) > x ? trunc(x) - 1 : trunc(x); }
double ceil(double x) { return -floor(-x); }
double round(double x) { return trunc(x + __builtin_copysign(0.5, x)); }
long lround(double x) { return static_cast<long>(round(x)); }
double fmod(double x, double y) { return x - trunc(x / y) * y; }

double modf(double x, double* whole) {
  *whole = trunc(x);
  return x - *whole;
}

double frexp(double x, int* exponent) {
  *exponent = 0;
  if (x == 0) return x;
  double significand, power;
  asm("fxtract" : "=t"(significand), "=u"(power) : "0"(x));
  *exponent = static_cast<int>(power) + 1;
  return significand / 2;
}

void sincos(double x, double* sine, double* cosine) { asm("fsincos" : "=t"(*cosine), "=u"(*sine) : "0"(x)); }

double sin(double x) {
  asm("fsin" : "+t"(x));
  return x;
}

double cos(double x) {
  asm("fcos" : "+t"(x));
  return x;
}

double atan2(double y, double x) {
  asm("fpatan" : "+t"(x) : "u"(y) : "st(1)");
  return x;
}

double acos(double x) { return atan2(__builtin_sqrt(1 - x * x), x); }

// For a base that is not negative.
double pow(double base, double exponent) {
  if (base == 0) return exponent == 0 ? 1 : 0;
  asm("fyl2x" : "+t"(base) : "u"(exponent) : "st(1)");
  const double whole = trunc(base);
  double result = base - whole;
  asm("f2xm1" : "+t"(result));
  result += 1;
  asm("fscale" : "+t"(result) : "u"(whole));
  return result;
}

float fmodf(float x, float y) { return static_cast<float>(fmod(x, y)); }
float floorf(float x) { return static_cast<float>(floor(x)); }
float ceilf(float x) { return static_cast<float>(ceil(x)); }
float roundf(float x) { return static_cast<float>(round(x)); }
long lroundf(float x) { return lround(x); }
float sinf(float x) { return static_cast<float>(sin(x)); }
float cosf(float x) { return static_cast<float>(cos(x)); }

void sincosf(float x, float* sine, float* cosine) {
  *sine = sinf(x);
  *cosine = cosf(x);
}

}  // extern "C"
