// Test helper: one copy of the lookup window, as the program builds it from a settings file,
// searching a UF for part of a CEP. Prints "rows N" or "error: TEXT"; then, as a copy in the middle
// of its next load would, keeps an attachment to the database open until a line arrives on
// standard input (or its end), so that copies can hold the database together.
//   lookup_copy SETTINGS.ini UF CEP-DIGITS

#include "addressdb/database/Connection.h"
#include "addressdb/database/Settings.h"
#include "addressdb/rows/DatabaseError.h"
#include "lookup/AddressGridModel.h"
#include "lookup/CepTarnUni.h"
#include "lookup/ErrorBox.h"
#include "lookup/MaskEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    QApplication app(argc, argv);
    bool failed = false;
    lookup::setErrorBox([&failed](QWidget*, const QString&, const QString& text) {
        std::printf("error: %s\n", qPrintable(text));
        std::fflush(stdout);
        failed = true;
    });
    std::unique_ptr<TCepTarnFor> window;
    std::unique_ptr<addressdb::Connection> held;
    try {
        const addressdb::AppSettings settings = addressdb::loadSettings(QString::fromLocal8Bit(argv[1]));
        window = std::make_unique<TCepTarnFor>(settings);
        window->UFTarn->setEditText(QString::fromLocal8Bit(argv[2]));
        window->EditCep->setText(QString::fromLocal8Bit(argv[3]));
        QElapsedTimer waited;
        waited.start();
        while (window->isWaitingForRows() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        if (!failed) {
            held = std::make_unique<addressdb::Connection>(settings.connection);
            held->open();
            std::printf("rows %d\n", window->DSCEP->rowCount());
        }
    } catch (const std::exception& e) {
        std::printf("error: %s\n", e.what());
    }
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}
