#include "support/TestMainQueue.hpp"

#include <QApplication>
#include <gmock/gmock.h>

namespace {

QtMessageHandler qtsOwn = nullptr;

// The offscreen platform says this for every window that is shown, thousands of lines in
// a run of the views' tests: a failed test's own words would drown in them, past what
// ctest keeps of its output.
void withoutOffscreenChatter(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg
        && text == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    if (qtsOwn)
        qtsOwn(type, context, text);
}

} // namespace

// The main of test programs that need Qt's event loop, widgets or D-Bus: GoogleTest inside
// a QApplication (offscreen unless told otherwise), with the manual main queue and timers.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qtsOwn = qInstallMessageHandler(withoutOffscreenChatter);
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    testing::AddGlobalTestEnvironment(new tidemark::test::MainQueueEnvironment);
    return RUN_ALL_TESTS();
}
