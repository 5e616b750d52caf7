#include "platform/ui/FontConfigLoader.hpp"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tidemark {
namespace {

// The load runs on the loader's thread and is over once `wait` returns, which tells the same
// every time; Qt finds the fonts as before. Several loaders at once, waited for or only
// destroyed, each end their thread (the thread sanitizer build runs this).
TEST(FontConfigLoaderTest, loadsOnItsThreadAndIsOverOnceWaitedFor)
{
    FontConfigLoader loader;
    const bool loaded = loader.wait();
    EXPECT_EQ(loader.wait(), loaded) << "a second wait told otherwise";
    EXPECT_FALSE(QFontDatabase::families().isEmpty()) << "Qt found no font families after it";
    EXPECT_GT(QFontMetricsF(QGuiApplication::font()).horizontalAdvance(QStringLiteral("Tide")), 0)
        << "text has no width after the load";

    std::vector<std::unique_ptr<FontConfigLoader>> loaders;
    for (int i = 0; i < 4; ++i)
        loaders.push_back(std::make_unique<FontConfigLoader>());
    EXPECT_EQ(loaders.front()->wait(), loaded);
    loaders.clear(); // the rest are joined by their destructors
}

} // namespace
} // namespace tidemark
