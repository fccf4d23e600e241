#pragma once

#include "dbbuild/Edition.h"

#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QThread;

namespace basewindow {

class BuildRunner;

// Where the database goes, as the program finds it.
struct Target {
    QString database;
    QString origin;        // where that name comes from, in a sentence
    QString problem;       // why no database can be built there from here; empty when one can
    QString clientLibrary; // the Firebird client library the program reads it with
};

// The program's database in `programFolder`, as its settings say; `named` (from the program's
// first-run box) in its place.
Target targetFor(const QString& programFolder, const QString& named = {});

// What a chosen file or folder holds, told from its files.
struct InputKind {
    enum Form { Directory, Update, Dump, Tsv, Unknown } form = Unknown;
    std::string month; // the directory's edition or the update's month, YYMM; empty when unknown
    QString text;      // in a sentence; for Unknown, why it cannot be built from
};
InputKind inputKindOf(const QString& path);

// The database builder with a face, for a clerk: where the database goes and what it holds now,
// what to build it from (the postal directory's zip or folder, its monthly update, the open CEP
// dump, or the demo addresses), the build on a thread of its own with its step and rows, a
// cancel, and the report at the end. A build replaces a database only once it is complete; one
// that fails or is cancelled leaves what was there as it was.
class BaseWindow : public QWidget {
    Q_OBJECT
public:
    explicit BaseWindow(Target target, QWidget* parent = nullptr);
    ~BaseWindow() override;

    // Opened from the program's first-run box: the texts say that closing it goes on to the program.
    void setFromFirstRun(bool fromFirstRun);
    // The demo addresses' share of their full number (tests build fewer).
    void setDemoScale(double scale) { m_demoScale = scale; }

    // As the window's controls do it.
    void chooseInput(const QString& path);
    void chooseDemo();
    void startBuild();
    // A file is there where the database goes.
    bool databaseExists() const;

    QLabel* databaseLabel;
    QLabel* databaseState;
    QRadioButton* fromInput;
    QLineEdit* inputPath;
    QPushButton* zipButton;
    QPushButton* folderButton;
    QLabel* inputKind;
    QRadioButton* fromDemo;
    QCheckBox* replaceExisting;
    QPushButton* buildButton;
    QPushButton* cancelButton;
    QPushButton* closeButton;
    QLabel* stepLabel;
    QProgressBar* progressBar;
    QLabel* countsLabel;
    QLabel* statusLabel;
    QPlainTextEdit* report;
    BuildRunner* runner;

Q_SIGNALS:
    // What the database there holds was looked at again.
    void inspected();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void layOut();
    void inspectDatabase();
    void refresh();
    void progressed(const QString& step, qulonglong read, qulonglong written, qulonglong total);
    void finished(bool ok, bool cancelled, const QString& summary, const QString& error);

    QThread* m_inspector = nullptr; // the look at the database under way, waited for at the end
    Target m_target;
    InputKind m_input;
    std::optional<dbbuild::Edition> m_existing; // what the database there records, once read
    bool m_fromFirstRun = false;
    bool m_closeWhenDone = false;
    double m_demoScale = 1.0;
    std::size_t m_readAtLast = 0;
};

} // namespace basewindow
