// The floor as a whole program: what a process that only reads, parses and writes costs, start-up
// included. Usage: hexconv_floor SOURCE.hex IMAGE.bin
#include "HexFloor.h"

int main(int argc, char** argv)
{
    return argc == 3 && ConvertAtTheFloor(argv[1], argv[2]) ? 0 : 1;
}
