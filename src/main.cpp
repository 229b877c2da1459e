#include "flow/run.h"

int main(int argc, char** argv) { return velm::RunVelm(argc, argv); }
