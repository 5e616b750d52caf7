#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tidemark {

// Where the user's guide lies beside the program: `share/doc/tidemark/guide.html` under the
// prefix it is installed in.
inline constexpr const char* userGuideRelativePath = "doc/tidemark/guide.html";

// The first guide that exists: under the program's prefix (the folder above
// `programFolder`), then under each of the data folders in order (`$XDG_DATA_DIRS`), then the
// build tree's copy. None when there is none.
std::optional<std::filesystem::path> findUserGuide(const std::filesystem::path& programFolder,
    const std::vector<std::filesystem::path>& dataFolders,
    const std::filesystem::path& buildTreeGuide);

// The running program's guide as a file: address for the desktop's browser; none when it
// was installed without one.
std::optional<std::string> userGuideAddress();

} // namespace tidemark
