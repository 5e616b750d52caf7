/*
 * Tests where `findUserGuide` looks for the guide: first the share folder beside the program's
 * prefix, then each data folder in order, then the build tree's file. It also checks that
 * `userGuideAddress` gives a file: address when run from the build tree.
 */
#include "platform/workspace/UserGuide.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace tidemark {
namespace {

namespace fs = std::filesystem;

void writeGuide(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "<html></html>";
}

TEST(UserGuideTest, theInstalledGuideComesFirstThenTheDataFoldersThenTheBuildTree)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const fs::path base = root.path().toStdString();
    const fs::path prefix = base / "prefix";
    const fs::path program = prefix / "bin";
    const fs::path data1 = base / "data1";
    const fs::path data2 = base / "data2";
    // Unlike the data folders, `build` is the guide file itself, so nothing is appended to it.
    const fs::path build = base / "build/share/doc/tidemark/guide.html";
    fs::create_directories(program);

    const struct {
        const char* name;
        std::vector<fs::path> present;
        std::optional<fs::path> expected;
    } cases[] = {
        { "none anywhere", {}, std::nullopt },
        { "the build tree only", { build }, build },
        { "the second data folder", { data2 / userGuideRelativePath, build },
            data2 / userGuideRelativePath },
        { "the first data folder before the second",
            { data1 / userGuideRelativePath, data2 / userGuideRelativePath },
            data1 / userGuideRelativePath },
        { "beside the program before everything",
            { prefix / "share" / userGuideRelativePath, data1 / userGuideRelativePath, build },
            prefix / "share" / userGuideRelativePath },
    };
    for (const auto& c : cases) {
        // The cases share the same folders, so each removes all four trees before writing only its
        // own guides.
        for (const auto& folder : { prefix / "share", data1, data2, base / "build" })
            fs::remove_all(folder);
        for (const auto& file : c.present)
            writeGuide(file);
        // The program is prefix/bin, so prefix/share/userGuideRelativePath is the place beside it.
        EXPECT_EQ(findUserGuide(program, { data1, data2 }, build), c.expected) << c.name;
    }

    // A folder where the guide should be is not a guide.
    for (const auto& folder : { prefix / "share", data1, data2, base / "build" })
        fs::remove_all(folder);
    // A directory sits where the guide belongs, so the search must reject it rather than just test
    // that the path exists.
    fs::create_directories(data1 / userGuideRelativePath);
    EXPECT_EQ(findUserGuide(program, { data1 }, {}), std::nullopt);
}

TEST(UserGuideTest, theBuildTreesGuideIsFoundFromTheTestProgram)
{
    // Programs run from the build tree (this one among them) find the guide the build wrote.
    const auto address = userGuideAddress();
    ASSERT_TRUE(address);
    EXPECT_EQ(address->rfind("file:///", 0), 0u) << *address;
    EXPECT_NE(address->find("/share/doc/tidemark/guide.html"), std::string::npos) << *address;
}

} // namespace
} // namespace tidemark
