#include "watermark_origin.h"

#include <cmath>

#define WATERMARK_PI 3.14159

void WatermarkTextOrigin(LONG d, LONG cx, LONG cy, LONG pw, LONG ph, LONG* x, LONG* y) {
  const double theta = d * WATERMARK_PI / 1800.0;
  const double c = std::fabs(std::cos(theta)), s = std::fabs(std::sin(theta));
  const LONG W = static_cast<LONG>(cx * c + cy * s);
  const LONG H = static_cast<LONG>(cx * s + cy * c);
  const LONG alongX = static_cast<LONG>(cx * c), alongY = static_cast<LONG>(cx * s);
  // Halves are integer divisions toward zero.
  if (d <= 900) {
    *x = (pw - W) / 2;
    *y = (ph - H) / 2 + alongY;
  } else if (d <= 1800) {
    *x = (pw - W) / 2 + alongX;
    *y = ph - (ph - H) / 2;
  } else if (d <= 2700) {
    *x = pw - (pw - W) / 2;
    *y = ph - (ph - H) / 2 - alongY;
  } else {
    *x = pw - (pw - W) / 2 - alongX;
    *y = (ph - H) / 2;
  }
}
