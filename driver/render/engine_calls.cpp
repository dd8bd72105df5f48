#include "render/engine_calls.h"

const DRAWING_ENGINE EngineServices = {
    EngBitBlt,         EngCopyBits, EngStretchBlt, EngPlgBlt,     EngAlphaBlend,        EngGradientFill,
    EngTransparentBlt, EngPaint,    EngFillPath,   EngStrokePath, EngStrokeAndFillPath, EngLineTo,
    EngTextOut,
};

DRAWING_ENGINE g_Engine = EngineServices;
