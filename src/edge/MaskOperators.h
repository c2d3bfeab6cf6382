#pragma once
// The six predefined 3x3 masks, in the order of the mask dialog's list. Masks are stored row by row
// as the dialog's grid shows them.
#include <array>

struct CMaskOperator {
    const char* pszName;    // the dialog's list text
    const char* pszCliName; // corvala-cli --mask
    float fMask[9];
};

inline constexpr std::array<CMaskOperator, 6> kMaskOperators = {{
    {"Laplacian", "laplacian", {1, 1, 1, 1, -8, 1, 1, 1, 1}},
    {"Laplacian Approximation",
     "laplacian-approx",
     {1.0f / 6, 2.0f / 3, 1.0f / 6, 2.0f / 3, -10.0f / 3, 2.0f / 3, 1.0f / 6, 2.0f / 3, 1.0f / 6}},
    {"Sobel Operator", "sobel", {-1, -2, -1, 0, 0, 0, 1, 2, 1}},
    {"Prewitt Operator", "prewitt", {-1, -1, -1, 0, 0, 0, 1, 1, 1}},
    {"Krisch Edge Operator", "kirsch", {5, 5, -3, 5, 0, -3, -3, -3, -3}},
    {"Quick Operator", "quick", {-1, 0, -1, 0, 4, 0, -1, 0, -1}},
}};
