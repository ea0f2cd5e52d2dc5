// The value of a key under HKEY_CLASSES_ROOT, where automation classes are registered.
#pragma once

#include <windows.h>

#include <string>

// The key's default value; "(none)" when there is no such key.
inline std::string ClassesValue(const std::string& key)
{
    char value[MAX_PATH * 2] = {};
    LONG size = sizeof value;
    if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), value, &size) != ERROR_SUCCESS)
        return "(none)";
    return value;
}
