// Test helper: one copy of the lookup window, as the program builds it from a settings file,
// searching a UF for part of a CEP. Prints "rows N" or "error: TEXT", then waits for a line on
// standard input (or its end) before it closes, so that copies can hold the database together.
//   lookup_copy SETTINGS.ini UF CEP-DIGITS

#include "AddressGridModel.h"
#include "CepTarnUni.h"
#include "DatabaseError.h"
#include "ErrorBox.h"
#include "Settings.h"

#include <QApplication>
#include <QComboBox>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    QApplication app(argc, argv);
    lookup::setErrorBox([](QWidget*, const QString&, const QString& text) {
        std::printf("error: %s\n", qPrintable(text));
        std::fflush(stdout);
    });
    std::unique_ptr<TCepTarnFor> window;
    try {
        window = std::make_unique<TCepTarnFor>(addressdb::loadSettings(QString::fromLocal8Bit(argv[1])));
        window->UFTarn->setEditText(QString::fromLocal8Bit(argv[2]));
        window->Pesquisa(QStringLiteral("CEP"), QString::fromLocal8Bit(argv[3]));
        std::printf("rows %d\n", window->DSCEP->rowCount());
    } catch (const std::exception& e) {
        std::printf("error: %s\n", e.what());
    }
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}
