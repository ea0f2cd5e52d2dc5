// Loads every DLL of the suite named in the export tables and resolves each documented
// export by name and, where the table fixes one, by ordinal (the same function).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Turns the `.exports` files of one folder into a list of Row records and checks each against the
// DLL it names. main takes the folder from the first argument into g_tables before the tests run,
// ReadTables parses the files, and the test walks the rows with one module handle per DLL name. A
// row keeps its table and line number so that a failed check can be traced to the text that asked
// for it.
struct Row {
    std::string table, dll, name;  // name "-": exported by ordinal only
    int ordinal = -1;
    int line = 0;
};

std::string g_tables;

std::vector<Row> ReadTables()
{
    std::vector<Row> rows;
    for (const auto& e : std::filesystem::directory_iterator(g_tables)) {
        if (e.path().extension() != ".exports")
            continue;
        std::ifstream f(e.path());
        std::string line;
        int n = 0;
        while (std::getline(f, line)) {
            ++n;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Text from the first # on is dropped, so a line holding just a comment yields no DLL
            // and name and is skipped below.
            size_t hash = line.find('#');
            if (hash != std::string::npos)
                line.erase(hash);
            std::istringstream in(line);
            Row r;
            std::string ord;
            if (!(in >> r.dll >> r.name))
                continue;
            // A missing third column or "-" leaves ordinal at -1, which the test takes as nothing
            // to check. Text that does not begin with a number makes std::stoi throw.
            if (in >> ord && ord != "-")
                r.ordinal = std::stoi(ord);
            r.table = e.path().filename().string();
            r.line = n;
            rows.push_back(r);
        }
    }
    return rows;
}
}  // namespace

TEST(ExportTable, EveryDocumentedExportResolves)
{
    ASSERT_FALSE(g_tables.empty()) << "the folder of export tables is the first argument";
    std::vector<Row> rows = ReadTables();
    ASSERT_FALSE(rows.empty());
    std::map<std::string, HMODULE> libs;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.table + ":" + std::to_string(r.line) + " " + r.dll + " " + r.name);
        // The first look-up of a DLL inserts a null handle, and the reference lets the load fill
        // it in place, so later rows for that DLL reuse it.
        HMODULE& lib = libs[r.dll];
        if (!lib)
            lib = LoadLibraryExA(r.dll.c_str(), nullptr, 0);
        ASSERT_NE(lib, nullptr) << "cannot load " << r.dll << " (error " << GetLastError() << ")";
        FARPROC byName = nullptr;
        if (r.name != "-") {
            byName = GetProcAddress(lib, r.name.c_str());
            EXPECT_NE(byName, nullptr) << "no export named " << r.name;
        }
        if (r.ordinal >= 0) {
            FARPROC byOrdinal = GetProcAddress(lib, MAKEINTRESOURCEA(r.ordinal));
            EXPECT_NE(byOrdinal, nullptr) << "no export at ordinal " << r.ordinal;
            if (byName) {
                EXPECT_EQ(byName, byOrdinal) << r.name << " is not at ordinal " << r.ordinal;
            }
        }
    }
    for (auto& kv : libs) {
        if (kv.second)
            FreeLibrary(kv.second);
    }
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        g_tables = argv[1];
    return RUN_ALL_TESTS();
}
