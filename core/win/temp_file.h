// A file of the temporary folder that this program writes and reads back (a block handed
// over in memory read by a library that takes only files): it lives in a folder of its own
// under the given name and both go when the holder goes. Move-only.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace win {

class TempFile {
public:
    TempFile() = default;
    ~TempFile() { Remove(); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    TempFile(TempFile&& o) noexcept : folder_(std::move(o.folder_)), path_(std::move(o.path_))
    {
        o.folder_.clear();
        o.path_.clear();
    }
    TempFile& operator=(TempFile&& o) noexcept;

    // A new folder under the temporary folder with `name` in it holding the `size` bytes
    // at `data` (one or two parts, `more` after `data`); empty when any step fails (and
    // nothing is left behind).
    static TempFile Write(const char* name, const void* data, size_t size, const void* more = nullptr,
                          size_t moreSize = 0);

    explicit operator bool() const noexcept { return !path_.empty(); }
    const std::string& path() const noexcept { return path_; }

private:
    void Remove() noexcept;
    std::string folder_, path_;
};

}  // namespace win
