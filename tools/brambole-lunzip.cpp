// The lzip tool as a command: argv in, result code out (0 success, 1 cancelled, 12 failure).
// SIGINT, SIGTERM and SIGHUP cancel the decoding, which removes the partial output; the tool then ends
// with 1, as lunzip does. The signal's line comes as the signal is caught, before the line of the
// removal.
#include "interrupt_signals.h"
#include "lunzip/lunzip.h"

namespace {

// The handler's line is one of the tool's messages, which "-q" silences like the others.
bool toolMessagesShown()
{
    return LunzipVerbosity() >= 0;
}

}  // namespace

int main(int argc, char** argv)
{
    brambole::tools::set_signals("pdlzip: Control-C or similar caught, quitting.\n", toolMessagesShown);
    const int result = LunzipMain(argc, argv);
    if (brambole::tools::interruptedBySignal())
        return 1;
    return result;
}
