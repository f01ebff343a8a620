#pragma once
// The helper programs installed with ours (the picture tools): beside our
// executable in the build, in ../<libexecdir>/zandor/ once installed. Their
// path comes from our own executable, never from the command line or the
// environment, so no search path can put another program in their place.
#include <string>
#include <vector>

// Where the helper `name` would be for an executable at `self`; the first
// that exists is used.
std::vector<std::string> SiblingPaths(const std::string& self, const std::string& libexecdir, const std::string& name);

// Replaces this process by the helper `name` with argv (argv[0] included),
// standard output flushed first. Returns only on failure: why, as errno.
int ExecSibling(const std::string& libexecdir, const std::string& name, std::vector<std::string> argv);

// Why the helper `name` did not start, after "<tool>: ". One that is not
// there is not installed: the helpers come with the window's package.
std::string SiblingFailure(const std::string& name, int reason);
