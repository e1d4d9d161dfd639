// The lzip tool as a command: argv in, result code out (0 success, 1 cancelled, 12 failure).
#include "lunzip/lunzip.h"

int main(int argc, char** argv)
{
    return LunzipMain(argc, argv);
}
