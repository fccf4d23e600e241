#include "Program.h"

#include "CepTarnUni.h"
#include "DatabaseError.h"
#include "ErrorBox.h"
#include "TerminationSignals.h"

#include <QApplication>

#include <memory>

namespace lookup {

int runCepTarnCon(const QString& iniPath)
{
    std::unique_ptr<TCepTarnFor> window;
    try {
        window = std::make_unique<TCepTarnFor>(addressdb::loadSettings(iniPath));
    } catch (const addressdb::DatabaseError& e) {
        quitOnTerminationSignals(); // the engine took them over while attaching
        showErrorBox(nullptr, QStringLiteral("Application Error"),
                     QStringLiteral("Database error: ") + QString::fromUtf8(e.what()));
        return 1;
    } catch (const std::exception& e) {
        quitOnTerminationSignals();
        showErrorBox(nullptr, QStringLiteral("Application Error"), QString::fromUtf8(e.what()));
        return 1;
    }
    quitOnTerminationSignals();
    CepTarnFor = window.get();
    window->show();
    const int status = QApplication::exec();
    CepTarnFor = nullptr;
    return status;
}

} // namespace lookup
