// The framework's own user-visible texts. A module may replace one with a string resource
// of id kFwTextIdBase + the text's number.
#pragma once

enum class FwText {
    noErrorMessage, outOfMemory, notSupported, internalError, unknownFile,
    fileNone, fileGeneric, fileNotFound, fileBadPath, fileTooManyOpen, fileAccessDenied,
    fileInvalid, fileRemoveCurrentDir, fileDirectoryFull, fileBadSeek, fileHardIO,
    fileSharingViolation, fileLockViolation, fileDiskFull, fileEndOfFile,
    archiveNone, archiveGeneric, archiveReadOnly, archiveEndOfFile, archiveWriteOnly,
    archiveBadIndex, archiveBadClass, archiveBadSchema,
    parseInt, parseUInt, parseReal, intRange, uintRange, realRange, maxChars,
    printJobFailed, noPrinter,
    count
};

constexpr unsigned kFwTextIdBase = 0xF200;

// The text, from the module's string table when it has one, else the built-in English.
const char* AfxFrameworkText(FwText t);
