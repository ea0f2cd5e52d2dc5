// The exported base classes of the image exchange interfaces.
#include "plugin.h"

CPIReadWA::CPIReadWA() = default;
CPIReadWA::CPIReadWA(const CPIReadWA&) = default;
CPIReadWA& CPIReadWA::operator=(const CPIReadWA&)
{
    return *this;
}
CPIReadWA::~CPIReadWA() = default;

CPIWriteWA::CPIWriteWA() = default;
CPIWriteWA::CPIWriteWA(const CPIWriteWA&) = default;
CPIWriteWA& CPIWriteWA::operator=(const CPIWriteWA&)
{
    return *this;
}
CPIWriteWA::~CPIWriteWA() = default;
