#include "frontend/lexicomp_main.h"

int main(int argc, char* argv[]) { return lexicomp::lexicomp_main(argc, argv); }
