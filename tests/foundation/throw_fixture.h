// A fixture library whose export throws to its caller in another module.
#pragma once
#include <stdexcept>

struct FixtureError : std::runtime_error {
    explicit FixtureError(int c) : std::runtime_error("fixture error"), code(c) {}
    int code;
};

#ifdef QDTHROW_BUILD
#define QDTHROW_API __declspec(dllexport)
#else
#define QDTHROW_API __declspec(dllimport)
#endif

QDTHROW_API int FixtureThrowIf(int value);  // throws FixtureError(value) when value != 0
