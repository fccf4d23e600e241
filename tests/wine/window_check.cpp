// The lookup window under Wine with no database to reach: the real window, built as the program
// builds it but without the start-up database check, reporting to the file REPORT what the test
// reads back from outside:
//   window WIDTHxHEIGHT "TITLE"   once it is shown
//   focus NAME                    each time another control takes the focus
// The test types into it through the X server. When the CEP box takes the focus from the UF box
// holding SP, an address goes into the copy boxes and the window's send command runs: the
// hand-off to the receiving windows, then the window closes and the program ends.
//   window_check REPORT

#include "CepTarnUni.h"
#include "Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

namespace {

// The window's control that holds `widget` (the UF box for its line edit), by name.
QString controlName(const TCepTarnFor& window, QWidget* widget)
{
    for (QWidget* w = widget; w && w != &window; w = w->parentWidget())
        if (!w->objectName().isEmpty() && w->parentWidget() != nullptr) return w->objectName();
    return QStringLiteral("none");
}

} // namespace

int main(int argc, char** argv)
{
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    if (argc < 2) return 2;
    QFile report(QString::fromLocal8Bit(argv[1]));
    if (!report.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return 2;
    auto say = [&report](const QString& line) { report.write((line + QLatin1Char('\n')).toUtf8()); };

    const addressdb::AppSettings settings =
        addressdb::loadSettings(QCoreApplication::applicationDirPath() + QStringLiteral("/CepTarnCon.ini"));
    TCepTarnFor window(settings);

    QString focused;
    QObject::connect(&app, &QApplication::focusChanged, &window, [&](QWidget*, QWidget* now) {
        const QString name = controlName(window, now);
        if (name == focused) return;
        say(QStringLiteral("focus ") + name);
        const bool fromUfToCep = focused == QLatin1String("UFTarn") && name == QLatin1String("EditCep");
        focused = name;
        if (fromUfToCep && window.UFTarn->currentText() == QLatin1String("SP")) {
            QTimer::singleShot(300, &window, [&window] {
                window.CepCop->setText(QStringLiteral("01310-100"));
                window.LougCop->setText(QStringLiteral("AVENIDA PAULISTA"));
                window.BaiCop->setText(QStringLiteral("BELA VISTA"));
                window.CidCop->setText(QStringLiteral("SÃO PAULO"));
                window.UfCop->setText(QStringLiteral("SP"));
                window.SpeedButton1Click();
            });
        }
    });
    window.show();
    say(QStringLiteral("window %1x%2 \"%3\"")
            .arg(window.width())
            .arg(window.height())
            .arg(window.windowTitle()));
    return QApplication::exec();
}
