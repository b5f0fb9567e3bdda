// Precompiled, last, into every target that sees Qt Test. What <QtTest> declares depends on
// the Qt modules a target sees, so each combination has a precompiled header of its own.
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
