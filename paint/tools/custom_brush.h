// Custom brushes: named snapshots of the brush settings, kept as a list in the
// professional brush pane and stored between runs in one archive file beside the program.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "brush_core.h"
#include "framework.h"

class CCustomBrushParams : public CObject {
    DECLARE_SERIAL(CCustomBrushParams)
public:
    enum { kValueCount = 17, kMaxName = 64 };

    CCustomBrushParams() = default;
    void Serialize(CArchive& ar) override;

    // The seventeen values of the brush (size and NOTDEFAULT are no part of it).
    void CopyFrom(const brush::BrushValues& v);
    void ApplyTo(brush::BrushValues* v) const;

    CString m_strName;
    int m_values[kValueCount] = {};
};

using CustomBrushList = std::vector<std::unique_ptr<CCustomBrushParams>>;

enum class BrushFileStatus {
    ok,          // read or written completely
    missing,     // no file: an empty list, and saving may create it
    damaged,     // read stopped at a fault: the list holds what came before it
    writeFailed, // the file could not be written; the old file is kept
};

// The custom-brush file of a program: its path up to and including the last "." + "BRS".
std::string CustomBrushFilePath(const std::string& programPath);

// The list in an archive: its count, then each brush with its class record.
void StoreCustomBrushes(CArchive& ar, const CustomBrushList& list);
// Reads into `list` (appending); damaged when the archive ends early, refers back to a brush
// read before, holds something else or goes on after the last brush.
BrushFileStatus LoadCustomBrushes(CArchive& ar, CustomBrushList* list);

BrushFileStatus ReadCustomBrushFile(const std::string& path, CustomBrushList* list);
// Writes a temporary file beside `path` and then puts it in the place of the old one, so
// that a failure never leaves a truncated file.
BrushFileStatus WriteCustomBrushFile(const std::string& path, const CustomBrushList& list);
