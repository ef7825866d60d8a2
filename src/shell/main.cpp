/*
 * Forwards the process arguments to run and exits with its result.
 */
#include "run.hpp"

int main(int argc, char** argv) { return corvane::shell::run(argc, argv); }
