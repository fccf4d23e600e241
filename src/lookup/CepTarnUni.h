#pragma once

#include "addressdb/database/Settings.h"

#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace addressdb {
class FilteredRows;
struct LoadedRows;
} // namespace addressdb

namespace links {
class HandOffPort;
}

namespace lookup {
class AddressGrid;
class AddressGridModel;
class FoundCount;
class LinkLabel;
class MaskEdit;
class UfRows;
} // namespace lookup

// The lookup window: choose a UF, type part of a CEP or of a street, and the grid lists the
// matching addresses of that UF; the copy boxes below hold the current one.
class TCepTarnFor : public QWidget {
    Q_OBJECT
public:
    // Builds the controls and runs FormCreate. The database is first reached by the first load
    // (the program checks that it answers before it makes the window: lookup::checkDatabase).
    explicit TCepTarnFor(const addressdb::AppSettings& settings, QWidget* parent = nullptr);
    ~TCepTarnFor() override;

    // The address database as the window reaches it: the rows of a UF are loaded on a thread of
    // their own, each load attaching, reading in a transaction of its own and detaching, through
    // the client library named by the settings.
    lookup::UfRows* ConecCep = nullptr;
    // The rows of the UF UfFil, narrowed by the search; the grid shows them through DSCEP.
    std::unique_ptr<addressdb::FilteredRows> QCEP;
    lookup::AddressGridModel* DSCEP = nullptr;

    QFrame* TelaCep = nullptr;
    QLabel* Label63 = nullptr;
    QLabel* Label64 = nullptr;
    QLabel* Label65 = nullptr;
    lookup::MaskEdit* EditCep = nullptr;
    QLineEdit* EditLogradouro = nullptr;
    lookup::AddressGrid* DBGridCep = nullptr;
    QComboBox* UFTarn = nullptr;
    QLineEdit* LougCop = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* CepCop = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLineEdit* BaiCop = nullptr;
    QLineEdit* CidCop = nullptr;
    QLineEdit* UfCop = nullptr;
    QLabel* Label9 = nullptr;
    lookup::LinkLabel* LinkLabel1 = nullptr;

    QString UfFil;        // the UF whose rows QCEP holds
    int JaFezCepTarn = 0; // 1 while QCEP holds the rows of UfFil

    // Loads the rows of the UF in UFTarn when they are not loaded yet, then filters them on
    // `campo` ("CEP" or "LOGRADOURO") containing `texto`. While the rows are on their way the
    // search waits for them (isWaitingForRows); when they are in, they are shown filtered by what
    // the box of the search that waited then holds.
    void Pesquisa(const QString& campo, const QString& texto);
    bool isWaitingForRows() const;
    // Fills the copy boxes from the current row of QCEP.
    void AtualizaCopia();

    void FormCreate();
    void LinkLabel1Click();
    void SpeedButton1Click();
    // Announces the text in Memo1 to the receiving application's windows.
    void EnviaDados();
    // The window-system port EnviaDados uses; the system's own unless one is set here.
    void setHandOffPort(std::unique_ptr<links::HandOffPort> port);

    void EditCepChange();
    void EditLogradouroChange();

    // Focus and keys. A key-press handler sets `key` to 0 to swallow the character; 13 is Enter,
    // 27 is Esc. A key-down handler gets the virtual key, 40 for the Down arrow.
    void UFTarnEnter();
    void UFTarnExit();
    void UFTarnKeyPress(char16_t& key);
    void EditCepEnter();
    void EditCepExit();
    void EditCepKeyDown(int key);
    void EditCepKeyPress(char16_t& key);
    void EditLogradouroEnter();
    void EditLogradouroExit();
    void EditLogradouroKeyDown(int key);
    void EditLogradouroKeyPress(char16_t& key);
    void DBGridCepEnter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls(); // in CepTarnLayout.cpp, with the four below
    void buildBanner();
    void buildSearchBoxes();
    void buildGrid();
    void buildCopyBoxes();
    void bindEvents();
    bool search(const QString& campo, const QString& texto);
    QString searchText(const QString& campo) const;
    void showRows(addressdb::LoadedRows rows, const QString& campo, const QString& texto);
    void filter(const QString& campo, const QString& texto);
    void showSearchEnd();
    void ufBoxSettled();
    void showWhoseRows();
    bool isListedUf(const QString& uf) const;
    void waitForRows(const QString& campo);
    void rowsArrived();
    void loadFailed(const QString& message);
    void showCurrentRow(int passingRow);
    void focusNextControl();
    void copyCurrentRow(bool wholeAddress);

    QLabel* m_loadingNote = nullptr;            // over the grid while a search waits for rows
    lookup::FoundCount* m_foundCount = nullptr; // under the grid's rows
    QString m_waitingSearch; // the box ("CEP" or "LOGRADOURO") whose search waits for rows
    std::unique_ptr<links::HandOffPort> m_handOffPort;
    QString m_webAddress;
    bool m_placed = false;
};

// The application's one lookup window while it runs.
extern TCepTarnFor* CepTarnFor;
