// Small helpers for laying out controls by their rectangles.
#pragma once

#include <windows.h>

namespace cassivo {

inline int Width(const RECT& rect) {
    return rect.right - rect.left;
}
inline int Height(const RECT& rect) {
    return rect.bottom - rect.top;
}

// rect moved, keeping its size, so that its right and bottom edges are at right and bottom.
inline RECT MovedTo(const RECT& rect, int right, int bottom) {
    return {right - Width(rect), bottom - Height(rect), right, bottom};
}

} // namespace cassivo
