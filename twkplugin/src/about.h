// Who made the plug-in and which version it is: the log's first lines and the About window.
#pragma once

namespace twk {

inline constexpr const char* TWK_VERSION = TWK_VERSION_TEXT;
inline constexpr const char* TWK_AUTHOR = "Hollin";
inline constexpr const char* TWK_URL = "https://hollin.dev/tarnwick";

} // namespace twk
