// Splitting the default printer's entry into device, driver and port.
#include "printerentry.h"

namespace pelkor {

namespace {

std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t");
    // Text of blanks alone comes back empty, which SplitPrinterEntry then counts as a missing
    // part.
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

}  // namespace

// A missing comma leaves the three outputs untouched, while an empty part is found after they are
// set. Further commas stay in the port: "a, b,c,d" gives "a", "b" and "c,d".
bool SplitPrinterEntry(const std::string& entry, std::string& device, std::string& driver, std::string& port)
{
    size_t first = entry.find(',');
    if (first == std::string::npos)
        return false;
    size_t second = entry.find(',', first + 1);
    if (second == std::string::npos)
        return false;
    device = Trim(entry.substr(0, first));
    driver = Trim(entry.substr(first + 1, second - first - 1));
    port = Trim(entry.substr(second + 1));
    return !device.empty() && !driver.empty() && !port.empty();
}

}  // namespace pelkor
