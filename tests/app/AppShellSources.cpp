// The application folder builds into the executable alone, so the shell types under
// test here are compiled into this program from their own sources.
#include "app/DuziveProcessManager.cpp"
#include "app/DuziveQuitCoordinator.cpp"
#include "app/ServiceWiring.cpp"
