// What the test filter module is told to do (TFSetScript) and what it saw (TFGetLog).
// The tests and the module share this header; both live in one process.
#pragma once

#include <cstdint>

#include "pifilter.h"

enum TFOp : int { TF_PASS = 0, TF_INVERT = 1 };

// One set of requests the module makes; each Continue moves on to the next set.
struct TFStep {
    PIRect inRect, outRect, maskRect;
    int16_t inLo, inHi, outLo, outHi;
    int inputRate, maskRate;  // whole numbers; 0 leaves the record's rate at 0
};

struct TFScript {
    int16_t failSelector = -1;   // answer failResult at this selector
    int16_t failResult = 0;
    int16_t faultSelector = -1;  // write through a null pointer at this selector
    int16_t throwSelector = -1;  // let a C++ exception out at this selector
    int leak = 0;                // handles and buffers made (and never freed) before a fault or throw
    int op = TF_INVERT;
    int bandRows = 0;            // rows per band over the filter rectangle (0: all at once)
    int useMask = 0;             // ask for the mask with every band; keep pixels where it is < 128
    int clearAutoMask = 0;       // Prepare clears autoMask
    int emptyAtStart = 0;        // Start asks for nothing
    int repeatOutput = 0;        // every band's requests are made twice
    int useAdvanceState = 0;     // Start walks all bands through advanceState
    int cancelAtBand = -1;       // at this band look at the abort test and stop with -128
    int ignoreCancel = 0;        // ... but answer 0
    int keepParameters = 0;      // Parameters counts its calls in a 4-byte parameter handle
    int progressInParameters = 0;  // Parameters reports progress twice ...
    int16_t parametersResult = 0;  // ... and answers this
    int display = 0;             // Start shows part of a 6 x 4 RGB map through displayPixels
    void* displayContext = nullptr;  // ... into this device context (null: a made-up one)
    int stepCount = 0;           // scripted requests in place of bands
    TFStep steps[8] = {};
    uint8_t* captureIn = nullptr;  // the first Continue's input tile goes here
    int captureInSize = 0;
    uint8_t* captureMask = nullptr;  // ... and its mask tile here
    int captureMaskSize = 0;
};

struct TFLog {
    int calls[6];              // per selector
    int order[64];             // selectors in call order
    int orderCount;
    uint8_t recordAtStart[sizeof(FilterRecord)];
    int32_t counterAtStart;    // the parameter counter seen at Start (-1: no handle)
    int inRowBytes, maskRowBytes;  // of the first Continue
    int aborted;               // the abort test answered 1
    int missingData;           // Continues whose non-empty requests found no data
    int displayResult;
    const uint8_t* displayBase;  // the map's first pixel
    int aboutCalls;
    intptr_t aboutWindow;
};

typedef void (*TFSetScriptProc)(const TFScript*);
typedef void (*TFGetLogProc)(TFLog*);
