#pragma once

// Sizes and positions of the windows are given in twips (1440 per inch); these convert at the
// screen's logical resolution.
namespace twips {
int toPixels(double twips);
// At a given resolution (dots per inch), as a window that knows its own uses it.
int toPixels(double twips, double dpi);
double fromPixels(int pixels);
} // namespace twips
