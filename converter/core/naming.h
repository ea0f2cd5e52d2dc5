// Names in a conversion run: the target formats from the export library's format list,
// the output folder's form and the output file of each source. No window headers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillet {

struct TargetFormat {
    std::string description;
    std::string extension;  // a point and at most three characters, ".GIF"
};

// The export library's list: `pairs` pairs of strings "description", "*.EXT" in a buffer of
// `size` bytes; an empty string ends it early. The extension is the four characters after
// the asterisk (a longer one is cut to its first three letters).
std::vector<TargetFormat> ParseFormatList(const char* buffer, size_t size, int pairs);

// The folder with a backslash at its end (an empty text gets one too).
std::string WithBackslash(const std::string& folder);

// folder + the source's file name without its folder and extension + extension.
std::string OutputPath(const std::string& folder, const std::string& source, const std::string& extension);

// Extensions compared without regard to letter case.
bool SameExtension(const std::string& a, const char* b);

}  // namespace quillet
