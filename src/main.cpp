/*
 * Passes the command line to Module1::main and returns its result as the exit status.
 */
#include "app/Module1.h"

int main(int argc, char **argv)
{
    return Module1::main(argc, argv);
}
