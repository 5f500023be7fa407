// The port kovra remembers between runs: the list index of "Com1".."Com4", kept as kovra_port in
// section DATA of the application's profile; "Com2" on a first start. kovra and kovractl read it
// by the same rules.
#pragma once

#include <string>

inline constexpr const char* kPortSection = "DATA";
inline constexpr const char* kPortEntry = "kovra_port";
inline constexpr int kDefaultPortIndex = 1;  // a first start selects "Com2"

// "Com1".."Com4" for the list indexes 0..3; empty for any other index.
std::string PortNameAt(int index);

// One line for stderr when the remembered choice names no port: the value as the profile has it,
// and the profile it is in.
std::string UnchosenPortText();
