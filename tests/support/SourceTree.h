#pragma once

#include <QString>

// The source folder of the build the running test program belongs to, read from the
// CMakeCache.txt above the program; empty when none is found. Lets tests reach files
// that live beside the sources (scripts, installed test servers) wherever the build is.
QString sourceTreeRoot();
