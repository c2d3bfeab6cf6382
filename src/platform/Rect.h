#pragma once
// A rectangle in pixels: left and top inclusive, right and bottom exclusive.
struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

constexpr int RectWidth(const RECT& r) { return r.right - r.left; }
constexpr int RectHeight(const RECT& r) { return r.bottom - r.top; }
