// corvane: the host program, standing in for the browser shell.
#include "commands.h"

int main(int argc, char **argv) { return corvane_main(argc, argv); }
