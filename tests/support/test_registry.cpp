/*
 * Keeps the tests of one runner by name and starts the one the command line asks for. Test files
 * register while the program's globals are initialised, before main; runRegisteredTest then looks
 * the name up.
 */
#include "support/test_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace nuvela::tests {

namespace {

std::map<std::string, TestEntry> &registry()
{
    // Made on first use, because globals of other source files register in an order the language
    // leaves open; a plain global map might not exist yet.
    static std::map<std::string, TestEntry> tests;
    return tests;
}

// "…/tests/app/services/owner/tst_owner_home_rules.cpp" -> "tst_owner_home_rules"
std::string testName(const char *sourceFile)
{
    std::string name(sourceFile);
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

void printTests(std::FILE *out)
{
    for (const auto &entry : registry())
        std::fprintf(out, "  %s\n", entry.first.c_str());
}

} // namespace

bool registerTest(const char *sourceFile, TestEntry entry)
{
    const std::string name = testName(sourceFile);
    // The folder is not part of the name, so equal file names in two folders clash here.
    if (!registry().emplace(name, entry).second) {
        std::fprintf(stderr, "test runner: %s is registered twice\n", name.c_str());
        std::abort();
    }
    return true;
}

int runRegisteredTest(int argc, char **argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--list") == 0) {
        std::fprintf(argc < 2 ? stderr : stdout, "usage: %s <test> [Qt Test options]\ntests:\n", argv[0]);
        printTests(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const auto found = registry().find(argv[1]);
    if (found == registry().end()) {
        std::fprintf(stderr, "test runner: no test %s here; the tests:\n", argv[1]);
        printTests(stderr);
        return 2;
    }
    // The test sees the runner's name and its own options, as in an
    // executable of its own.
    argv[1] = argv[0];
    // "runner tst_a -v2" (argc 3) reaches the test as "runner -v2" (argc 2).
    return found->second(argc - 1, argv + 1);
}

} // namespace nuvela::tests
