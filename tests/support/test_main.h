#pragma once

// The entry of a Qt Test class in a test folder's runner. Every test file of a
// folder is linked into one executable; each file ends with one of the three
// macros below instead of Qt's QTEST_*MAIN, which registers the class under
// the file's name (tst_owner_home_rules). The runner's first argument picks
// the test; the rest go to QTest::qExec as before:
//
//   services_owner_core tst_owner_home_rules -v2 testTabOrder
//
// Each entry sets up its own application object exactly as the matching Qt
// macro does, so a test behaves as it did in an executable of its own.

#include <QtTest/qtest.h>

namespace nuvela::tests {

using TestEntry = int (*)(int argc, char **argv);

// Called once per test file at start-up; `sourceFile` is the file's __FILE__.
bool registerTest(const char *sourceFile, TestEntry entry);

// The runner's main: runs the test named by argv[1] (see runner_main.cpp).
int runRegisteredTest(int argc, char **argv);

} // namespace nuvela::tests

#define NUVELA_TEST_ENTRY_(TestObject, ...)                                                                            \
    namespace {                                                                                                        \
    int nuvelaTestEntry_##TestObject(int argc, char *argv[])                                                           \
    {                                                                                                                  \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        __VA_ARGS__                                                                                                    \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }                                                                                                                  \
    const bool nuvelaTestRegistered_##TestObject =                                                                     \
        ::nuvela::tests::registerTest(__FILE__, &nuvelaTestEntry_##TestObject);                                        \
    }

// As QTEST_MAIN: a QApplication where the test links the widgets.
#define NUVELA_TEST_MAIN(TestObject) NUVELA_TEST_ENTRY_(TestObject, QTEST_MAIN_SETUP())
// As QTEST_GUILESS_MAIN: a QCoreApplication.
#define NUVELA_TEST_GUILESS_MAIN(TestObject) NUVELA_TEST_ENTRY_(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
// As QTEST_APPLESS_MAIN: no application object.
#define NUVELA_TEST_APPLESS_MAIN(TestObject) NUVELA_TEST_ENTRY_(TestObject)
