#pragma once

// What a call of a tool counts as in the run's bookkeeping: the run's counters, its trace
// and work items, the project memory's write guard, the media refusal and the build steps.
enum class ToolKind {
    other,
    read,          // reads a file
    fileEdit,      // edits a file in place
    fileWrite,     // writes a whole file
    createFolder,  // creates a folder
    listing,       // lists a folder
    contentSearch, // searches inside files
    nameSearch,    // finds files by name
    shell,         // runs a command line here
    remoteShell,   // runs a command line on another host
    browser,       // drives the built-in browser
    media,         // generates an image, a video or a model
    build,         // builds the project: its result is followed by the post-build repairs
    gameBuild,     // builds a game
    test,          // runs the project's tests
    deploy,        // launches or deploys what was built
    research,      // writes documentation or research notes
};
