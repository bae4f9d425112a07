#pragma once
// Switches a run is started with (the environment), for tests and play-testing.
namespace kelvra::host {

// True when the environment variable is set to "1".
bool settingOn(const char* name);

} // namespace kelvra::host
