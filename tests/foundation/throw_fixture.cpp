/*
 * Throws FixtureError for nonzero input; the define must precede the include to export it.
 */
#define QDTHROW_BUILD
#include "throw_fixture.h"

int FixtureThrowIf(int value)
{
    if (value != 0)
        throw FixtureError(value);
    return 42;
}
