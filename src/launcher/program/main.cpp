#include "launcher/Launcher.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("BrixStart"));
    QApplication::setApplicationDisplayName(TLauncher::Title());
    // No message loop: the work is done once and the process ends.
    TLauncher::Run(TLauncher::Installed());
    return 0;
}
