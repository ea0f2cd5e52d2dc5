// Custom brushes and their archive file.
#include "custom_brush.h"

#include <windows.h>

// Moves brush settings between BrushValues, a flat array of seventeen numbers and an archive file.
// kOrder fixes which setting each array place holds, so it is also the file's layout. Saving runs
// from WriteCustomBrushFile through StoreCustomBrushes to Serialize, and loading takes the same
// path back with checks at each level. The file functions turn exceptions raised while reading and
// writing into a BrushFileStatus.
IMPLEMENT_SERIAL(CCustomBrushParams, CObject, 0)

namespace {

using brush::BrushValues;
// The values in their stored order.
constexpr int BrushValues::*kOrder[CCustomBrushParams::kValueCount] = {
    &BrushValues::type, &BrushValues::paper, &BrushValues::edge, &BrushValues::edgeType,
    &BrushValues::trans, &BrushValues::transType, &BrushValues::hvar, &BrushValues::vvar,
    &BrushValues::svar, &BrushValues::rvar, &BrushValues::gvar, &BrushValues::bvar,
    &BrushValues::sizeVar, &BrushValues::angleVar, &BrushValues::adabtVar, &BrushValues::angle,
    &BrushValues::logic};

}  // namespace

// Goes by the pointers to members in kOrder. Moving an entry there would make existing files load
// their values into the wrong settings.
void CCustomBrushParams::CopyFrom(const brush::BrushValues& v)
{
    for (int i = 0; i < kValueCount; ++i)
        m_values[i] = v.*kOrder[i];
}

void CCustomBrushParams::ApplyTo(brush::BrushValues* v) const
{
    for (int i = 0; i < kValueCount; ++i)
        v->*kOrder[i] = m_values[i];
}

void CCustomBrushParams::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strName;
        for (int v : m_values)
            ar << v;
        return;
    }
    ar >> m_strName;
    // The name is cut after reading: of 100 characters the first 64 remain.
    if (m_strName.GetLength() > kMaxName)
        m_strName = CString(m_strName.GetString(), kMaxName);
    for (int& v : m_values)
        ar >> v;
    // A file from outside is not trusted: every value into the range its table allows.
    brush::BrushValues checked;
    // The array goes through a BrushValues because the clamping works on named settings; the
    // corrected values are then copied back.
    ApplyTo(&checked);
    brush::ClampBrushValues(&checked);
    CopyFrom(checked);
}

std::string CustomBrushFilePath(const std::string& programPath)
{
    size_t dot = programPath.rfind('.');
    // A dot counts only behind the last slash: "C:\art\app.exe" gives "C:\art\app.BRS", but
    // "C:\my.dir\app" gives "C:\my.dir\app.BRS".
    size_t slash = programPath.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return programPath + ".BRS";
    return programPath.substr(0, dot + 1) + "BRS";
}

void StoreCustomBrushes(CArchive& ar, const CustomBrushList& list)
{
    ar.WriteCount(list.size());
    for (const auto& b : list)
        ar.WriteObject(b.get());
}

BrushFileStatus LoadCustomBrushes(CArchive& ar, CustomBrushList* list)
{
    try {
        DWORD_PTR count = ar.ReadCount();
        for (DWORD_PTR i = 0; i < count; ++i) {
            // The file stores every brush once: a reference back to one read before is damage.
            std::unique_ptr<CObject> obj = ar.ReadNewObject(RUNTIME_CLASS(CCustomBrushParams));
            if (!obj)
                return BrushFileStatus::damaged;
            list->emplace_back(static_cast<CCustomBrushParams*>(obj.release()));
        }
        // Bytes behind the last brush mean a damaged count: the list read is not all there is.
        BYTE extra;
        // Reading nothing here is the good case: the archive ends right after the last brush.
        if (ar.Read(&extra, 1) != 0)
            return BrushFileStatus::damaged;
    } catch (CException* e) {
        // MFC throws exceptions as pointers, so the handler must delete them.
        e->Delete();
        return BrushFileStatus::damaged;
    } catch (const std::exception&) {
        return BrushFileStatus::damaged;
    }
    return BrushFileStatus::ok;
}

BrushFileStatus ReadCustomBrushFile(const std::string& path, CustomBrushList* list)
{
    CFile file;
    CFileException error;
    // A file that exists but cannot be opened counts as damaged, not missing, so the caller does
    // not take it for an empty list.
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error))
        return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES ? BrushFileStatus::missing
                                                                            : BrushFileStatus::damaged;
    BrushFileStatus status;
    {
        // The inner block destroys the archive while its file is still open.
        CArchive ar(&file, CArchive::load, 4096);
        status = LoadCustomBrushes(ar, list);
    }
    file.Abort();
    return status;
}

BrushFileStatus WriteCustomBrushFile(const std::string& path, const CustomBrushList& list)
{
    const std::string temp = path + ".new";
    bool written = false;
    try {
        CFile file;
        if (file.Open(temp.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary)) {
            CArchive ar(&file, CArchive::store, 4096);
            StoreCustomBrushes(ar, list);
            // Closing the archive writes its buffer to the file, so it must come before the flush.
            // The success flag is set last, and an exception at any step leaves it false.
            ar.Close();
            file.Flush();
            file.Close();
            written = true;
        }
    } catch (CException* e) {
        e->Delete();
    } catch (const std::exception&) {
    }
    if (!written || !MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // The temporary file is removed both after a failed write and after a failed move.
        DeleteFileA(temp.c_str());
        return BrushFileStatus::writeFailed;
    }
    return BrushFileStatus::ok;
}
