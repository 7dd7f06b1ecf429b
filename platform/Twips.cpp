/*
 * Converts twips, 1440 to the inch, to pixels and back at the primary screen's logical DPI, or 96
 * without a screen; e.g. 1440 twips at 96 DPI is 96 pixels.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace {
double dotsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}
} // namespace

namespace twips {
int toPixels(double twips)
{
    return toPixels(twips, dotsPerInch());
}

int toPixels(double twips, double dpi)
{
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

double fromPixels(int pixels)
{
    return pixels * 1440.0 / dotsPerInch();
}
} // namespace twips
