#include "platform/ui/FontConfigLoader.hpp"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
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

// How many times a Qt application that ends at once loads the font configuration, with
// fontconfig's own account of it: the configuration file it is pointed at, which includes the
// system's, is loaded once per load.
struct ExitRun {
    int exitCode = -1;
    int loads = 0;
    QString output;
};

ExitRun runEndingApplication(const QStringList& arguments)
{
    QTemporaryDir dir;
    const QString system = qEnvironmentVariable("FONTCONFIG_FILE", "/etc/fonts/fonts.conf");
    const QString file = dir.filePath("fonts.conf");
    {
        QFile conf(file);
        if (!dir.isValid() || !conf.open(QIODevice::WriteOnly))
            return {};
        conf.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig><include "
                                  "ignore_missing=\"yes\">%1</include></fontconfig>\n")
                       .arg(system.toHtmlEscaped())
                       .toUtf8());
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("FONTCONFIG_FILE", file);
    environment.insert("FC_DEBUG", "1024"); // the configuration files it loads
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(TIDEMARK_FONT_CONFIG_EXIT_PATH, arguments);
    ExitRun run;
    if (!process.waitForFinished(60'000)) {
        process.kill();
        process.waitForFinished();
        run.output = "it did not end within a minute";
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAll());
    const QRegularExpression loading(
        "^\\s*Loading config file from " + QRegularExpression::escape(file) + "$",
        QRegularExpression::MultilineOption);
    for (auto it = loading.globalMatch(run.output); it.hasNext(); it.next())
        ++run.loads;
    return run;
}

// Qt destroys the current font configuration as it ends, loading it first where nothing had:
// spared, an application that showed no text loads none, and one that did loads it once,
// not twice, and still ends well.
TEST(FontConfigLoaderTest, configurationIsNotLoadedJustToBeDestroyedAtExit)
{
    const ExitRun unspared = runEndingApplication({});
    ASSERT_EQ(unspared.exitCode, 0) << unspared.output.toStdString();
    if (unspared.loads == 0)
        GTEST_SKIP() << "this Qt does not use fontconfig";
    EXPECT_EQ(unspared.loads, 1) << "Qt no longer loads it only to end";

    const struct {
        QStringList arguments;
        int loads;
    } cases[] = {
        { { "spare" }, 0 },
        { { "text", "spare" }, 1 },
    };
    for (const auto& c : cases) {
        const ExitRun run = runEndingApplication(c.arguments);
        const std::string name = c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, 0) << name << ":\n" << run.output.toStdString();
        EXPECT_EQ(run.loads, c.loads) << name << ":\n" << run.output.toStdString();
    }
}

} // namespace
} // namespace tidemark
