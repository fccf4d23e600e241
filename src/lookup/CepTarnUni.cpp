#include "lookup/CepTarnUni.h"

#include "addressdb/rows/DatabaseError.h"
#include "addressdb/rows/FilteredRows.h"
#include "links/HandOff.h"
#include "links/VendorLink.h"
#include "lookup/AddressGrid.h"
#include "lookup/AddressGridModel.h"
#include "lookup/CepText.h"
#include "lookup/CopyBox.h"
#include "lookup/ErrorBox.h"
#include "lookup/FoundCount.h"
#include "lookup/LinkLabel.h"
#include "lookup/MaskEdit.h"
#include "lookup/UfRows.h"
#include "lookup/WindowLook.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

TCepTarnFor* CepTarnFor = nullptr;

using lookup::fitWidth;
using lookup::kFieldGrey;
using lookup::kFocusYellow;
using lookup::setBackground;

namespace {

// The character a key press types, as the key handlers see it: 13 for Enter, 27 for Esc, 0 when
// the key types nothing.
char16_t typedCharacter(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    default:
        return event->text().size() == 1 ? event->text().at(0).unicode() : 0;
    }
}

// The rows a search shows ahead of its count: a screen of the grid and more.
constexpr int kRowsAhead = 64;

// What a search box's text finds: the rows whose column holds it anywhere.
QString likeContaining(const QString& texto)
{
    return QStringLiteral("%") + texto + QStringLiteral("%");
}

constexpr char16_t kEnter = 13;
constexpr char16_t kEsc = 27;
constexpr int kVkDown = 40;

// A multi-line box's text as the hand-off needs it: lines joined by CR LF (Qt keeps only LF).
QString memoText(const QPlainTextEdit* memo)
{
    return memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

} // namespace

TCepTarnFor::TCepTarnFor(const addressdb::AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_webAddress(settings.webAddress)
{
    ConecCep = new lookup::UfRows(settings.connection, this);
    QCEP = std::make_unique<addressdb::FilteredRows>();
    QCEP->setForgiving(settings.forgivingSearch);
    QCEP->setRowsAhead(kRowsAhead);
    DSCEP = new lookup::AddressGridModel(*QCEP, this);
    DSCEP->setObjectName(QStringLiteral("DSCEP"));

    buildControls();
    bindEvents();
    FormCreate();
}

TCepTarnFor::~TCepTarnFor()
{
    // A load still running is cancelled now, before anything it reports to is gone.
    delete ConecCep;
    ConecCep = nullptr;
    // The rows go before the widgets (members die before children): unhook the grid first.
    DBGridCep->setModel(nullptr);
    delete DSCEP;
    DSCEP = nullptr;
    QCEP->blockSignals(true);
}

void TCepTarnFor::bindEvents()
{
    connect(EditCep, &QLineEdit::textChanged, this,
            [this] { lookup::guarded(this, [this] { EditCepChange(); }); });
    connect(EditLogradouro, &QLineEdit::textChanged, this,
            [this] { lookup::guarded(this, [this] { EditLogradouroChange(); }); });

    // The row the user picks in the grid is the rows' current row, and the copy boxes show it; the
    // grid's own moves while a search changes its rows are not the user's. Otherwise the grid
    // follows the rows (showCurrentRow).
    connect(DBGridCep, &lookup::AddressGrid::rowPicked, this, [this](int row) {
        QCEP->setCurrentRow(row);
        AtualizaCopia();
    });
    // A search's first rows are painted at once, with the letter typed, before the rest are found
    // (the grid's model has them by now): the count and the scroll bar follow.
    connect(QCEP.get(), &addressdb::FilteredRows::firstRowsFound, this,
            [this] { QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest); });
    // The forgiving search's rows joined the exact ones after the keystroke: a search that found
    // none has a current row now.
    connect(QCEP.get(), &addressdb::FilteredRows::searchReady, this,
            [this] { lookup::guarded(this, [this] { showCurrentRow(QCEP->currentRow()); }); });
    // Loading starts as soon as the UF box names a UF; the grid changes only when the user searches.
    // Looked at once the box has settled: its inline completion selects what it proposes after
    // saying the text changed.
    connect(UFTarn, &QComboBox::editTextChanged, this,
            [this] { QTimer::singleShot(0, this, &TCepTarnFor::ufBoxSettled); });
    connect(ConecCep, &lookup::UfRows::waitStarted, this, [this] {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        for (QLineEdit* box : {CepCop, LougCop, BaiCop, CidCop, UfCop})
            box->clear();
    });
    connect(ConecCep, &lookup::UfRows::waitEnded, this, [this] {
        m_loadingNote->hide();
        QGuiApplication::restoreOverrideCursor();
    });
    connect(ConecCep, &lookup::UfRows::progress, this,
            [this](const QString& uf, int rows, int expected, int lostAtRows, QTime lostAt) {
                if (ConecCep->isWaiting() && uf == UfFil)
                    m_loadingNote->setText(ConecCep->withNotice(
                        lookup::UfRows::loadingNote(uf, rows, expected, lostAtRows, lostAt)));
            });
    // The rows are all in but not yet ready to search: the note says so rather than count on.
    connect(ConecCep, &lookup::UfRows::fetched, this, [this](const QString& uf, int rows) {
        if (ConecCep->isWaiting() && uf == UfFil)
            m_loadingNote->setText(ConecCep->withNotice(lookup::UfRows::preparingNote(uf, rows)));
    });
    connect(ConecCep, &lookup::UfRows::arrived, this, &TCepTarnFor::rowsArrived);
    connect(ConecCep, &lookup::UfRows::failed, this, &TCepTarnFor::loadFailed);
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { lookup::guarded(this, [this] { SpeedButton1Click(); }); });
    connect(LinkLabel1, &lookup::LinkLabel::activated, this,
            [this] { lookup::guarded(this, [this] { LinkLabel1Click(); }); });

    for (QWidget* control : {static_cast<QWidget*>(UFTarn), static_cast<QWidget*>(EditCep),
                             static_cast<QWidget*>(EditLogradouro), static_cast<QWidget*>(DBGridCep)})
        control->installEventFilter(this);
}

// The grid shows `passingRow` as current and the copy boxes follow it; no row (-1) shows nothing
// new, and the boxes keep what they had.
void TCepTarnFor::showCurrentRow(int passingRow)
{
    if (passingRow < 0) return;
    DBGridCep->followRow(passingRow);
    AtualizaCopia();
}

bool TCepTarnFor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        // Whatever brings the focus back (a popup closing among them), the control has it now.
        // The UF and street boxes are selected here, before they see the event, which leaves a
        // selection alone (the CEP box selects itself).
        const bool selectAll = lookup::selectsAllOnFocus(static_cast<QFocusEvent*>(event)->reason());
        if (watched == UFTarn) {
            if (selectAll) UFTarn->lineEdit()->selectAll();
            UFTarnEnter();
        } else if (watched == EditCep) {
            EditCepEnter();
        } else if (watched == EditLogradouro) {
            if (selectAll) EditLogradouro->selectAll();
            EditLogradouroEnter();
        } else if (watched == DBGridCep) {
            DBGridCepEnter();
        }
        break;
    }
    case QEvent::FocusOut: {
        // Switching to another program, or a popup opening (the UF list, which takes the focus
        // for a moment with no particular reason), leaves the control that had it as it was.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason ||
            QApplication::activePopupWidget())
            break;
        if (watched == UFTarn)
            UFTarnExit();
        else if (watched == EditCep)
            EditCepExit();
        else if (watched == EditLogradouro)
            EditLogradouroExit();
        break;
    }
    case QEvent::KeyPress: {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        // In the grid, Ctrl+C copies the current row's CEP, Ctrl+Shift+C its whole address.
        if (watched == DBGridCep && keyEvent->key() == Qt::Key_C) {
            const Qt::KeyboardModifiers mods = keyEvent->modifiers() & ~Qt::KeypadModifier;
            if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
                copyCurrentRow(mods & Qt::ShiftModifier);
                return true;
            }
        }
        if (keyEvent->key() == Qt::Key_Down) {
            if (watched == EditCep)
                EditCepKeyDown(kVkDown);
            else if (watched == EditLogradouro)
                EditLogradouroKeyDown(kVkDown);
        }
        char16_t key = typedCharacter(keyEvent);
        if (key == 0) break;
        if (watched == UFTarn) {
            UFTarnKeyPress(key);
            if (!isVisible()) return true; // Esc closed the window
        } else if (watched == EditCep) {
            EditCepKeyPress(key);
        } else if (watched == EditLogradouro) {
            EditLogradouroKeyPress(key);
        }
        if (key == 0) return true;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// From the control that has the focus, forward in tab order to the next one that can take it.
void TCepTarnFor::focusNextControl()
{
    focusNextPrevChild(true);
}

void TCepTarnFor::copyCurrentRow(bool wholeAddress)
{
    if (!QCEP->isOpen() || QCEP->currentRow() < 0) return;
    auto field = [this](const char* name) {
        try {
            return QCEP->fieldValue(QLatin1String(name)).value_or(QString());
        } catch (const addressdb::DatabaseError&) {
            return QString(); // a column the table lacks is left out
        }
    };
    const QString cep = field("CEP");
    const QString text = wholeAddress ? lookup::addressLine(field("LOGRADOURO"), field("BAIRRO"),
                                                            field("CIDADE"), field("UF"), cep)
                                      : (cep.isEmpty() ? QString() : lookup::formatCep(cep));
    QGuiApplication::clipboard()->setText(text);
}

void TCepTarnFor::UFTarnEnter()
{
    setBackground(UFTarn, kFocusYellow);
    setBackground(UFTarn->lineEdit(), kFocusYellow);
}

void TCepTarnFor::UFTarnExit()
{
    setBackground(UFTarn, kFieldGrey);
    setBackground(UFTarn->lineEdit(), kFieldGrey);
}

void TCepTarnFor::UFTarnKeyPress(char16_t& key)
{
    if (key == kEsc) close();
    if (key == kEnter) {
        key = 0;
        focusNextControl();
    }
}

void TCepTarnFor::EditCepEnter()
{
    setBackground(EditCep, kFocusYellow);
}

void TCepTarnFor::EditCepExit()
{
    setBackground(EditCep, kFieldGrey);
}

void TCepTarnFor::EditCepKeyDown(int key)
{
    if (key == kVkDown) DBGridCep->setFocus(Qt::OtherFocusReason);
}

void TCepTarnFor::EditCepKeyPress(char16_t& key)
{
    if (key == kEsc) UFTarn->setFocus(Qt::OtherFocusReason);
    if (key == kEnter) {
        key = 0;
        focusNextControl();
    }
}

void TCepTarnFor::EditLogradouroEnter()
{
    setBackground(EditLogradouro, kFocusYellow);
}

void TCepTarnFor::EditLogradouroExit()
{
    setBackground(EditLogradouro, kFieldGrey);
}

void TCepTarnFor::EditLogradouroKeyDown(int key)
{
    if (key == kVkDown) DBGridCep->setFocus(Qt::OtherFocusReason);
}

void TCepTarnFor::EditLogradouroKeyPress(char16_t& key)
{
    if (key == kEsc) EditCep->setFocus(Qt::OtherFocusReason);
    if (key == kEnter) {
        key = 0;
        focusNextControl();
    }
}

// The grid has no focus-lost handler: once entered it stays yellow.
void TCepTarnFor::DBGridCepEnter()
{
    setBackground(DBGridCep, kFocusYellow);
}

void TCepTarnFor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Panel1->setGeometry(0, 0, width(), 41);
    TelaCep->setGeometry(3, 44, width() - 6, height() - 47);
}

void TCepTarnFor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_placed) return;
    m_placed = true;
    if (QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    UFTarn->setFocus(Qt::TabFocusReason);
    UFTarnEnter(); // the window may not be active yet, and then no focus event comes
}

void TCepTarnFor::FormCreate()
{
    LinkLabel1->setText(links::vendorLinkHtml(m_webAddress));
    fitWidth(LinkLabel1);
}

void TCepTarnFor::LinkLabel1Click()
{
    // The window titled exactly as the lookup window (normally this one) gets out of the way of
    // the browser; a failure to open the address is not reported.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isWindow() && top->isVisible() && top->windowTitle() == QLatin1String("CONSULTA CEP")) {
            top->showMinimized();
            break;
        }
    }
    QDesktopServices::openUrl(QUrl::fromUserInput(m_webAddress));
}

void TCepTarnFor::SpeedButton1Click()
{
    Memo1->clear();
    for (QLineEdit* box : {CepCop, LougCop, BaiCop, CidCop, UfCop})
        Memo1->setPlainText(memoText(Memo1) + box->text() + QStringLiteral("\r\n"));
    EnviaDados();
    close();
}

void TCepTarnFor::EnviaDados()
{
    if (!m_handOffPort) m_handOffPort = links::makeSystemHandOffPort();
    links::sendHandOff(*m_handOffPort, memoText(Memo1).toStdU16String());
}

void TCepTarnFor::setHandOffPort(std::unique_ptr<links::HandOffPort> port)
{
    m_handOffPort = std::move(port);
}

void TCepTarnFor::EditCepChange()
{
    Pesquisa(QStringLiteral("CEP"), searchText(QStringLiteral("CEP")));
}

void TCepTarnFor::EditLogradouroChange()
{
    Pesquisa(QStringLiteral("LOGRADOURO"), searchText(QStringLiteral("LOGRADOURO")));
}

// What the box of `campo` asks for: the CEP box's digits, the street box's text.
QString TCepTarnFor::searchText(const QString& campo) const
{
    if (campo == QLatin1String("CEP")) return lookup::cepSearchText(EditCep->maskedText());
    return EditLogradouro->text();
}

void TCepTarnFor::Pesquisa(const QString& campo, const QString& texto)
{
    // Loading and filtering change the rows without a word to the window: the grid and the copy
    // boxes show the row the search ends on, once, at its end.
    bool done = false;
    try {
        done = search(campo, texto);
    } catch (...) {
        showCurrentRow(QCEP->currentRow());
        throw;
    }
    if (done)
        ConecCep->endWait();
    else
        waitForRows(campo);
    showSearchEnd();
}

bool TCepTarnFor::isWaitingForRows() const
{
    return ConecCep->isWaiting();
}

// The one step a search ends with. A search that leaves no row, from either box, empties the copy
// boxes: they are what the user copies and sends, and must never hold an address the grid does
// not. A search that waits for its rows fills them when they are in.
void TCepTarnFor::showSearchEnd()
{
    if (isWaitingForRows()) return;
    if (QCEP->currentRow() >= 0)
        showCurrentRow(QCEP->currentRow());
    else
        AtualizaCopia();
}

bool TCepTarnFor::search(const QString& campo, const QString& texto)
{
    const QString uf = UFTarn->currentText();
    if (UfFil.isEmpty()) {
        UfFil = uf;
        JaFezCepTarn = 0;
    }
    if (UfFil != uf) {
        UfFil = uf;
        JaFezCepTarn = 0;
    }
    // Back to the UF shown after the UF box named another: its rows come back as those of any UF
    // chosen again do, checked against the database's build, never as an older build's.
    if (JaFezCepTarn == 1 && ConecCep->shownLeft()) JaFezCepTarn = 0;
    if (JaFezCepTarn == 1) {
        filter(campo, texto);
        return true;
    }
    // Rows in already take the place of those shown at once; while they are on their way, the grid
    // is empty (and the rows shown go back first: they may be the very rows the load checks).
    if (ConecCep->state(UfFil) != lookup::UfRows::State::Arrived) ConecCep->recycle(QCEP->close());
    std::optional<addressdb::LoadedRows> rows = ConecCep->take(UfFil);
    if (!rows) return false;
    showRows(std::move(*rows), campo, texto);
    return true;
}

// QCEP holds `rows` from now on, filtered on `campo` containing `texto`: UfFil is their UF.
void TCepTarnFor::showRows(addressdb::LoadedRows rows, const QString& campo, const QString& texto)
{
    UfFil = rows.uf;
    JaFezCepTarn = 1;
    showWhoseRows();
    ConecCep->recycle(QCEP->setRows(std::move(rows), campo, likeContaining(texto)));
}

// The count under the grid says whose rows it counts, and when the UF box names another UF.
void TCepTarnFor::showWhoseRows()
{
    const QString box = UFTarn->currentText();
    m_foundCount->setUf(UfFil, isListedUf(UfFil), box, isListedUf(box));
}

void TCepTarnFor::filter(const QString& campo, const QString& texto)
{
    QCEP->setFilter(campo, likeContaining(texto));
    QCEP->setFiltered(true);
}

// One of the 27 UFs the UF box lists, exactly as listed.
bool TCepTarnFor::isListedUf(const QString& uf) const
{
    return UFTarn->findText(uf, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0;
}

// The UF box names a UF whose rows are not shown: they start loading now, so that they are usually
// in by the time the first digit is typed. One the box only proposes loads if it stays.
void TCepTarnFor::ufBoxSettled()
{
    QString uf = UFTarn->currentText();
    const bool proposed = UFTarn->lineEdit()->hasSelectedText();
    showWhoseRows();
    if (!proposed) ConecCep->ufBoxHolds(uf);
    if (!isListedUf(uf) || (JaFezCepTarn == 1 && UfFil == uf)) uf.clear();
    ConecCep->ufNamed(uf, proposed);
}

// Until the rows are in, the grid is empty and says what it waits for, and the copy boxes hold
// nothing (nothing of the last UF can be copied under the new one).
void TCepTarnFor::waitForRows(const QString& campo)
{
    m_waitingSearch = campo;
    ConecCep->wait();
    m_loadingNote->setText(ConecCep->withNotice(lookup::UfRows::loadingNote(UfFil)));
    m_loadingNote->setGeometry(DBGridCep->viewport()->rect());
    m_loadingNote->show();
}

// The rows a search waited for are in: they are shown, filtered by what the box of the search that
// waited holds now, and the search ends as one that found its rows in would.
void TCepTarnFor::rowsArrived()
{
    lookup::guarded(this, [&] {
        std::optional<addressdb::LoadedRows> rows = ConecCep->takeArrived();
        if (!rows) return;
        showRows(std::move(*rows), m_waitingSearch, searchText(m_waitingSearch));
        showSearchEnd();
    });
}

// Shown only to a search that waits: one loaded ahead that fails is tried again by the search.
void TCepTarnFor::loadFailed(const QString& message)
{
    JaFezCepTarn = 0;
    ConecCep->recycle(QCEP->close());
    for (QLineEdit* box : {CepCop, LougCop, BaiCop, CidCop, UfCop})
        box->clear();
    lookup::showErrorBox(this, QCoreApplication::applicationName(), message);
}

void TCepTarnFor::AtualizaCopia()
{
    // The boxes show the database's text as stored: the upper case rule is for what the user types.
    // A box that holds it already is left as it is: set again, it would be painted again.
    auto show = [](QLineEdit* box, const QString& text) {
        if (box->text() == text) return;
        const QValidator* typing = box->validator();
        box->setValidator(nullptr);
        box->setText(text);
        box->setValidator(typing);
    };
    try {
        show(CepCop, lookup::formatCep(QCEP->fieldValue(QStringLiteral("CEP")).value_or(QString())));
        show(LougCop, QCEP->fieldValue(QStringLiteral("LOGRADOURO")).value_or(QString()));
        show(BaiCop, QCEP->fieldValue(QStringLiteral("BAIRRO")).value_or(QString()));
        show(CidCop, QCEP->fieldValue(QStringLiteral("CIDADE")).value_or(QString()));
        show(UfCop, QCEP->fieldValue(QStringLiteral("UF")).value_or(QString()));
        for (QLineEdit* box : {CepCop, LougCop, BaiCop, CidCop, UfCop})
            if (auto* copy = qobject_cast<lookup::CopyBox*>(box))
                copy->showUnedited(); // the start of a long text, or a street's stretch
            else if (box->cursorPosition() != 0)
                box->setCursorPosition(0);
    } catch (const addressdb::DatabaseError&) {
        for (QLineEdit* box : {CepCop, LougCop, BaiCop, CidCop, UfCop})
            box->setText(QStringLiteral(" "));
    }
}
