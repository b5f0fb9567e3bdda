// Precompiled, last, into every target that sees Qt Test: the parts of <QtTest> that declare
// the same whatever other Qt modules a target sees. qtest.h and the headers it pulls in for
// Gui, Widgets and Network stay out, so one precompiled header fits every test of its kind.
#include <QtCore/QtCore>
#include <QtTest/qbenchmark.h>
#include <QtTest/qsignalspy.h>
#include <QtTest/qtestassert.h>
#include <QtTest/qtestcase.h>
#include <QtTest/qtestdata.h>
#include <QtTest/qtesteventloop.h>
#include <QtTest/qttestglobal.h>
