// convert/main.cpp -- the converter program: no arguments, no questions.
#include "convert/convert.h"

int main() { return convert_run(); }
