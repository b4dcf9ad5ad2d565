//# allFunctionsCalledOnLoad
// Put before the module's JavaScript (--extern-pre-js): Chromium then
// compiles all of it while the file loads, instead of each function on the
// main thread at its first call, as the page's start calls nearly all.
