// The default printer's entry "device" of section "windows": "name,driver,port", with
// blanks allowed after the commas and around the parts.
#pragma once

#include <string>

namespace pelkor {

// False when a part is missing.
bool SplitPrinterEntry(const std::string& entry, std::string& device, std::string& driver, std::string& port);

}  // namespace pelkor
