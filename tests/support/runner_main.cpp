// The main of every test folder's runner (see test_main.h).

#include "support/test_main.h"

int main(int argc, char **argv)
{
    return nuvela::tests::runRegisteredTest(argc, argv);
}
