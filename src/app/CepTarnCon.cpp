// CepTarnCon: looks up Brazilian postal codes (CEP) in the address database.

#include "addressdb/database/UfLoader.h"
#include "i18n/Translations.h"
#include "lookup/Program.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The program takes no command-line arguments: Qt sees only the program's name.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    i18n::installTranslations();
    const int status = lookup::runCepTarnCon(addressdb::findSettings(QCoreApplication::applicationDirPath()));
    // A load still waiting on a silent server must not hold the process's end (see UfLoader).
    addressdb::UfLoader::exitNowIfStuck(status);
    return status;
}
