// Where the profile lives and how its file is read and replaced: the part of the profile that
// differs between systems. The text rules (IniText.h) and the profile calls are shared.
#pragma once

#include <string>
#include <string_view>

enum class ProfileState { Missing, Read, Unusable };

// The full path of <appName>.INI in the user's folder for such files.
std::string ProfileFilePath(const std::string& appName);

// Reads the whole profile: Missing when there is none, Unusable (with reason, text empty) when
// what stands under the name is no profile that can be read whole. Never waits on a pipe or device.
ProfileState ReadProfileFile(const std::string& path, std::string& text, std::string& reason);

// Puts text in place of the file at path whole or not at all, creating the folders it needs.
bool ReplaceProfileFile(const std::string& path, const std::string& text);

// The line end of a profile that has none yet.
extern const std::string_view kProfileLineEnd;

// The program's short name, for the messages about its profile.
std::string ProfileProgramName();
