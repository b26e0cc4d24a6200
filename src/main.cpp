#include "app/application.h"
#include "platform/unixsignalwatcher.h"

int main(int argc, char** argv)
{
    // Before anything else: from here to the end of the process a termination signal ends the
    // event loop in order (or is dropped once teardown began), never the process half-way.
    UnixSignalWatcher::catchSignals();
    return runLumora(argc, argv);
}
