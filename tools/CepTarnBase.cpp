// CepTarnBase: the address database builder's window ("Base de CEPs"), for the clerk who makes
// and keeps current the database Consulta CEP reads.
//   CepTarnBase                     the database the program's settings name (or its default)
//   CepTarnBase --database FILE     FILE, as the program's first-run box passes it
//   CepTarnBase --demo              the demo addresses chosen, and built at once where there is
//                                   no database yet (the installer's last page)

#include "addressdb/database/UfLoader.h"
#include "basewindow/BaseWindow.h"
#include "basewindow/ProcessEnd.h"
#include "dbbuild/DatabaseWriter.h"
#include "i18n/Translations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The program's settings folders are Consulta CEP's, which this window's database follows.
    QCoreApplication::setApplicationName(QStringLiteral("CepTarnCon"));
    i18n::installTranslations();
    QCommandLineParser parser;
    const QCommandLineOption database(QStringLiteral("database"), {}, QStringLiteral("FILE"));
    const QCommandLineOption firstRun(QStringLiteral("first-run"));
    const QCommandLineOption demo(QStringLiteral("demo"));
    parser.addOptions({database, firstRun, demo});
    parser.process(app);

    basewindow::BaseWindow window(
        basewindow::targetFor(QCoreApplication::applicationDirPath(), parser.value(database)));
    window.setFromFirstRun(parser.isSet(firstRun));
    if (parser.isSet(demo)) {
        window.chooseDemo();
        if (!window.databaseExists()) QTimer::singleShot(0, &window, &basewindow::BaseWindow::startBuild);
    }
    window.show();
    const int status = QApplication::exec();
    addressdb::UfLoader::exitNowIfStuck(status);
    dbbuild::shutdownDatabaseEngine();
    return basewindow::endOfProcess(status);
}
