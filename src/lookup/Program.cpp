#include "lookup/Program.h"

#include "addressdb/database/Connection.h"
#include "addressdb/database/UfLoader.h"
#include "addressdb/rows/DatabaseError.h"
#include "lookup/CepTarnUni.h"
#include "lookup/ErrorBox.h"
#include "lookup/FirstRunHints.h"
#include "lookup/TerminationSignals.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <memory>
#include <stdexcept>

namespace lookup {

namespace {
// The exit status: the signal's when one ended the program, `status` otherwise.
int endedBySignalOr(int status)
{
    const int signalled = takeTerminationStatus();
    return signalled ? signalled : status;
}
} // namespace

QString misnamedSettingsNote(const addressdb::SettingsPlace& place)
{
    QStringList notes;
    for (const QString& file : addressdb::misnamedSettingsFiles(place.searched))
        notes << QCoreApplication::translate(
                     "Program", "The file \"%1\" is not read: the program reads only CepTarnCon.ini. If it "
                                "holds your settings, rename it to CepTarnCon.ini (Windows may hide the "
                                "extension that Notepad added).")
                     .arg(QDir::toNativeSeparators(file));
    return notes.join(QLatin1Char('\n'));
}

QString missingDatabaseMessage(const addressdb::AppSettings& settings)
{
    const QString database = QDir::toNativeSeparators(settings.connection.database);
    const addressdb::SettingsPlace& place = settings.place;
    QString text =
        QCoreApplication::translate("Program", "There is no address database at \"%1\".").arg(database) +
        QStringLiteral("\n\n");
    if (settings.databaseNamed) {
        text += QCoreApplication::translate(
                    "Program", "It is named by Database in [Database] of the settings file \"%1\".")
                    .arg(QDir::toNativeSeparators(place.file));
    } else if (!place.file.isEmpty() && QFileInfo(place.file).isFile()) {
        text += QCoreApplication::translate(
                    "Program", "The settings file \"%1\" names no database (Database in [Database]), "
                               "so the program looks in its default place.")
                    .arg(QDir::toNativeSeparators(place.file));
    } else {
        QStringList searched;
        for (const QString& file : place.searched)
            searched << QStringLiteral("  ") + QDir::toNativeSeparators(file);
        text += QCoreApplication::translate(
                    "Program", "No settings file names one, so the program looks in its default place. "
                               "It looked for a settings file at:\n%1")
                    .arg(searched.join(QLatin1Char('\n')));
    }
    const QString quoted = QLatin1Char('"') + database + QLatin1Char('"');
    text += QStringLiteral("\n\n");
    const QString builder = builderCommand();
    text += QCoreApplication::translate(
                "Program", "Make one with ceptarn-mkdb, from the postal service's address directory (its zip "
                           "or folder), from the open CEP dump (its folder of CSV files), or from the demo "
                           "addresses:\n"
                           "  %2 eDNE_Basico.zip %1\n"
                           "  %2 cepaberto-folder %1\n"
                           "  %2 --demo %1")
                .arg(quoted, builder);
    const QString hint = localFileHint(settings.connection);
    if (!hint.isEmpty()) text += QStringLiteral("\n\n") + hint;
    const QString misnamed = misnamedSettingsNote(place);
    if (!misnamed.isEmpty()) text += QStringLiteral("\n\n") + misnamed;
    return text;
}

void checkDatabase(const addressdb::AppSettings& settings)
{
    // The client library first: a Windows install without it names the library, not the database.
    addressdb::Connection::clientFor(settings.connection);
    // A first run, or a database moved away: what to do, rather than the engine's I/O error.
    const QString& database = settings.connection.database;
    if (!addressdb::isServerPath(database) && !QFileInfo::exists(database))
        throw MissingDatabase(missingDatabaseMessage(settings).toStdString());
    // The database is not held while idle: at start it must answer once, within the attach time.
    addressdb::UfLoader::probe(settings.connection);
}

int runCepTarnCon(const QString& iniPath)
{
    return runCepTarnCon(addressdb::settingsAt(iniPath));
}

int runCepTarnCon(const addressdb::SettingsPlace& place)
{
    std::unique_ptr<TCepTarnFor> window;
    try {
        const addressdb::AppSettings settings = addressdb::loadSettings(place);
        try {
            checkDatabase(settings);
        } catch (const MissingDatabase& e) {
            // A first run: the builder's window is offered, and the program goes on once it built one.
            quitOnTerminationSignals();
            if (!offerToBuildDatabase(settings, QString::fromUtf8(e.what()))) return endedBySignalOr(1);
            checkDatabase(settings);
        }
        window = std::make_unique<TCepTarnFor>(settings);
    } catch (const addressdb::DatabaseError& e) {
        quitOnTerminationSignals(); // the engine took them over while attaching
        // A mistake in the settings file is the user's to fix there, not the database's.
        const QString text = e.kind() == addressdb::DatabaseError::Kind::Settings
                                 ? QCoreApplication::translate("Program", "Settings error: %1")
                                 : QCoreApplication::translate("Program", "Database error: %1");
        QString shown = text.arg(QString::fromUtf8(e.what()));
        // Settings the user wrote into a file the program never reads explain many a start-up error.
        if (const QString misnamed = misnamedSettingsNote(place); !misnamed.isEmpty())
            shown += QStringLiteral("\n\n") + misnamed;
        showErrorBox(nullptr, QStringLiteral("Application Error"), shown);
        return endedBySignalOr(1); // the box closed by a signal, or by the user
    } catch (const std::exception& e) {
        quitOnTerminationSignals();
        showErrorBox(nullptr, QStringLiteral("Application Error"), QString::fromUtf8(e.what()));
        return endedBySignalOr(1);
    }
    quitOnTerminationSignals();
    CepTarnFor = window.get();
    window->show();
    const int status = QApplication::exec();
    CepTarnFor = nullptr;
    return endedBySignalOr(status);
}

} // namespace lookup
