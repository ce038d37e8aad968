// Test entry point: a QApplication on the offscreen platform, then every test.
#include "widgets/message_dialog.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The offscreen platform's screen is as large as the smallest screen the program is
// made for, so that windows placed where the program puts them are on it.
void useSmallestScreen(const QTemporaryDir& dir) {
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen" || !dir.isValid()) return;
    const QString path = dir.filePath(QStringLiteral("screen.json"));
    QFile config(path);
    if (!config.open(QIODevice::WriteOnly)) return;
    config.write(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1366, "height": 768,)"
                 R"( "logicalDpi": 96, "logicalBaseDpi": 96}]})");
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir configDir;
    useSmallestScreen(configDir);
    QApplication app(argc, argv);
    core::showDataErrorsInMessageBoxes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
