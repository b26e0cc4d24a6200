#ifndef APPLICATION_H
#define APPLICATION_H

// Registers resources compiled into lumora_core; call before the first use of ":/" paths.
void initLumoraResources();

// The whole life of the browser process: logging rules (debug lines only with "--debug" or
// QT_LOGGING_RULES), application object, then runBrowser().
int runLumora(int argc, char** argv);

// With the application object in place: session registration, main window, event loop,
// unregistration, teardown. Returns the event loop's status, or 1 when registration fails
// (then no window is built). Logs "runBrowser: ready" (lumora.app) once the event loop runs.
int runBrowser();

#endif
