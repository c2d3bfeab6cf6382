#pragma once
// The view's settings that commands read: edge detection, prototyping resolution and colours.
// They live for the whole run and are never saved.
#include "platform/Colour.h"

struct CViewSettings {
    // Row by row as the mask dialog shows it; the default is the "Laplacian Approximation".
    float m_fMask[9] = {1.0f / 6, 2.0f / 3, 1.0f / 6, 2.0f / 3, -10.0f / 3, 2.0f / 3, 1.0f / 6, 2.0f / 3, 1.0f / 6};
    int m_nFormula = 2; // 0 Difference-AND, 1 Difference-OR, 2 Summation
    bool m_bColourOutput = false;
    bool m_bInverse = false;
    COLORREF m_crEdge = RGB(0, 0, 0);
    COLORREF m_crBackground = RGB(255, 255, 255);
    int m_nResolution = 4; // prototyping tile size: 15 low, 4 medium, 1 high
    COLORREF m_crPrototype[9] = {RGB(255, 0, 0), RGB(128, 0, 0),   RGB(0, 255, 0),   RGB(0, 128, 0), RGB(0, 0, 255),
                                 RGB(0, 0, 128), RGB(255, 0, 255), RGB(128, 0, 128), RGB(0, 0, 0)};
    bool operator==(const CViewSettings&) const = default;
};

// The five values of the genetic settings dialog, with its defaults.
struct CGeneticSettings {
    int m_nCrossoverProb = 80;
    int m_nGenerationSize = 4;
    int m_nMutationProb = 1;
    int m_nGenerations = 8;
    int m_nThreshold = 255;
    bool operator==(const CGeneticSettings&) const = default;
};
