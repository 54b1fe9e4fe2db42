/*
 * Hands the command line to runProgram and returns its result as the exit code.
 */
#include "vireo/host/ProgramEntry.h"

int main(int argc, char **argv) { return vireo::host::runProgram(argc, argv); }
