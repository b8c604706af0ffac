// The package fixture shared by the item tests.
#pragma once

#include "tests/support/package_fixture.h"
