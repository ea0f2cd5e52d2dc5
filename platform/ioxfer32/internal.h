// The Windows side of ioxfer32: files, messages, options and dialogs shared by the exports.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "codec.h"

namespace iox {

HINSTANCE Module();
std::string LoadText(UINT id);

// Whole file in memory; throws IoError (Unreadable, AccessDenied, TooLarge, NoMemory).
std::vector<uint8_t> ReadWholeFile(const char* path);
// Failure for a Windows error code of a file operation.
Failure FailureOfError(DWORD error, Failure otherwise);

// Writes to a temporary file in the target's folder; Commit replaces the target with it,
// the destructor removes it when Commit did not run or failed.
class SafeFileWriter : public ByteStream {
public:
    explicit SafeFileWriter(const std::string& target);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;
    bool Write(const void* data, size_t size) override;
    void Commit();
    DWORD lastError() const { return lastError_; }
private:
    bool Flush();
    std::string target_, temp_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
    DWORD lastError_ = 0;
};

// The message box of a failure, its text made from the library's string table.
void ShowFailure(HWND owner, Failure failure, const char* path);

int FormatOfExtension(const char* path);
// Reads the GIF or PNG options from "CONVERT.INI" beside the program; false when absent.
bool ReadConvertIni(int format, int kind, FileOptions& opt);
// The open dialog's filter: all image files, each format, all files (NUL-separated).
std::string OpenFilter();
// The JPEG quality dialog; false when cancelled.
bool AskJpegQuality(HWND owner, int& quality);
// Centres a top-level box on its owner (on the work area when the owner is hidden or
// minimised), kept on the screen.
void CentreOnOwner(HWND box);
// Hook of the file dialogs: centres the dialog on its owner once it is laid out. Goes with
// OFN_EXPLORER | OFN_ENABLEHOOK.
UINT_PTR CALLBACK CentringFileDialogHook(HWND child, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace iox
