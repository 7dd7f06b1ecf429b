#pragma once

#include "AppError.h"

// The errors of the tree and list controls, as their callers expect them.
namespace controls {
inline AppError duplicateKey()
{
    return AppError(35602, QStringLiteral("Key is not unique in collection"));
}
inline AppError elementNotFound()
{
    return AppError(35601, QStringLiteral("Element not found"));
}
inline AppError indexOutOfBounds()
{
    return AppError(35600, QStringLiteral("Index out of bounds"));
}
inline AppError missingArrayElement(const QString& name)
{
    return AppError(340, QStringLiteral("Control array element '%1' doesn't exist").arg(name));
}
} // namespace controls
