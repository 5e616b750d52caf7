/*
 * Looks for the installed guide among a fixed order of candidate paths and turns the first one
 * that is a regular file into a file: address. findUserGuide does the search alone;
 * userGuideAddress feeds it the application's folder, the data search folders and the build-tree
 * path.
 */
#include "platform/workspace/UserGuide.hpp"

#include "platform/foundation/XdgPlaces.hpp"
#include "platform/workspace/UserGuideConfig.hpp"

#include <QCoreApplication>
#include <QUrl>

#include <system_error>

namespace tidemark {

namespace fs = std::filesystem;

std::optional<fs::path> findUserGuide(const fs::path& programFolder,
    const std::vector<fs::path>& dataFolders, const fs::path& buildTreeGuide)
{
    std::vector<fs::path> candidates;
    if (!programFolder.empty())
        candidates.push_back(programFolder.parent_path() / "share" / userGuideRelativePath);
    for (const auto& folder : dataFolders) {
        if (!folder.empty())
            candidates.push_back(folder / userGuideRelativePath);
    }
    if (!buildTreeGuide.empty())
        candidates.push_back(buildTreeGuide);
    for (const auto& candidate : candidates) {
        std::error_code error;
        // A stat error counts as absent; the answer is made absolute and normalised, so a relative
        // build-tree path comes back whole.
        if (fs::is_regular_file(candidate, error))
            return fs::absolute(candidate, error).lexically_normal();
    }
    return std::nullopt;
}

std::optional<std::string> userGuideAddress()
{
    fs::path programFolder;
    // Without a QCoreApplication the program folder stays empty and its candidate is skipped.
    if (QCoreApplication::instance())
        programFolder = QCoreApplication::applicationDirPath().toStdString();
    const auto guide
        = findUserGuide(programFolder, XdgPlaces().dataSearchDirs(), TIDEMARK_BUILD_TREE_GUIDE);
    if (!guide)
        return std::nullopt;
    return QUrl::fromLocalFile(QString::fromStdString(guide->string()))
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

} // namespace tidemark
