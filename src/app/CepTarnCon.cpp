// CepTarnCon: looks up Brazilian postal codes (CEP) in the address database.

#include "Program.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The program takes no command-line arguments: Qt sees only the program's name.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    return lookup::runCepTarnCon(QCoreApplication::applicationDirPath() + QStringLiteral("/CepTarnCon.ini"));
}
