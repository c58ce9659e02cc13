// Names that come from outside (a job's name from Solvane's document or its database)
// end up in file and folder names. They must never change which folder a path points
// to, so every such name goes through safeFileNameComponent first.
#ifndef KESTAVO_PLATFORM_FILE_NAME_H_
#define KESTAVO_PLATFORM_FILE_NAME_H_

#include <string>
#include <string_view>

namespace kestavo::platform {

// `name` as one path component: separators ('/' and '\') and control characters become
// '_', and every ".." becomes "__", so the result can neither climb out of its folder nor
// name a folder below it. Other characters, spaces and letter case stay as they are.
std::string safeFileNameComponent(std::string_view name);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_FILE_NAME_H_
