#pragma once

#include "addressdb/database/Settings.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QProcess;
class QPushButton;

namespace lookup {

// What the first-run message tells differently on each platform.

// The database builder as the user types it at the platform's command line.
QString builderCommand();

// The builder's window, "Base de CEPs": the program beside this one.
QString builderWindowProgram();

// What more a user whose database file is missing needs to know about reading a local file
// with the client library set up (empty: nothing).
QString localFileHint(const addressdb::ConnectionParams& connection);

// The box a first run shows, where the database is not there yet: what the message says, its
// commands in a box of their own (whole, never wrapped, copied with one click), and a button that
// opens the builder's window on the database. It is accepted once a database is there after that
// window has closed. Ctrl+C copies the whole text, as the program's error boxes do.
class FirstRunBox : public QDialog {
    Q_OBJECT
public:
    // `text`: the message, its commands on lines of their own that start with the builder's
    // command; `program` and `arguments`: how the builder's window is started.
    FirstRunBox(const QString& text, const QString& database, QString program, QStringList arguments,
                QWidget* parent = nullptr);
    ~FirstRunBox() override;

    QLabel* message;
    QPlainTextEdit* commands;
    QPushButton* copyButton;
    QPushButton* buildButton;
    QPushButton* closeButton;
    QLabel* status;

    // While the builder's window is open the box stays: it is what goes on to the program.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openBuilder();

    QString m_text;
    QString m_database;
    QString m_program;
    QStringList m_arguments;
    QProcess* m_builder = nullptr;
};

// Shows the first-run box for `settings`' database with `text`; true when the database is there
// once the user is done with it. Where the error box is replaced (tests), `text` goes to it as the
// error it was, and the answer is false.
bool offerToBuildDatabase(const addressdb::AppSettings& settings, const QString& text);

} // namespace lookup
