#include "CepTarnUni.h"

#include "AddressGrid.h"
#include "AddressGridModel.h"
#include "AppIcon.h"
#include "CepText.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "ErrorBox.h"
#include "HandOff.h"
#include "LikeFilter.h"
#include "MaskEdit.h"
#include "Program.h"
#include "Query.h"
#include "UfLoader.h"
#include "UpperCaseValidator.h"
#include "VendorLink.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <stdexcept>

TCepTarnFor* CepTarnFor = nullptr;

namespace {

const QColor kNavy(0, 0, 128);
const QColor kFieldGrey(243, 243, 243);
const QColor kFocusYellow(255, 255, 140);
const QColor kPanelGrey(209, 209, 209);
constexpr int kTypedMax = 80;

QFont pixelFont(const QString& family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void setColors(QWidget* w, const QColor& text, const QColor& background, QPalette::ColorRole backgroundRole)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(backgroundRole, background);
    w->setPalette(p);
}

void setBackground(QWidget* w, const QColor& color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}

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

constexpr char16_t kEnter = 13;
constexpr char16_t kEsc = 27;
constexpr int kVkDown = 40;

// Labels size themselves to their caption: wider where the font needs it, never narrower.
void fitWidth(QLabel* label)
{
    const int needed = label->sizeHint().width();
    if (needed > label->width()) label->resize(needed, label->height());
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

// The look shared by the street box and the copy boxes: no border, field grey, "Tahoma" 16 navy,
// upper case, at most 80 typed characters.
void styleInputBox(QLineEdit* edit)
{
    edit->setFrame(false);
    edit->setFont(pixelFont(QStringLiteral("Tahoma"), 16));
    setColors(edit, kNavy, kFieldGrey, QPalette::Base);
    edit->setValidator(new lookup::UpperCaseValidator(kTypedMax, edit));
}

QLineEdit* makeInputBox(QWidget* parent, const char* name, QRect geometry)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    styleInputBox(edit);
    return edit;
}

QIcon makeWindowIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(lookup::drawAppIcon(size)));
    return icon;
}

// A multi-line box's text as the hand-off needs it: lines joined by CR LF (Qt keeps only LF).
QString memoText(const QPlainTextEdit* memo)
{
    return memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

QString quoted(const QString& text)
{
    return QString::fromStdString(addressdb::quotedSql(text.toStdString()));
}

} // namespace

TCepTarnFor::TCepTarnFor(const addressdb::AppSettings& settings, QWidget* parent, StartCheck check)
    : QWidget(parent), m_webAddress(settings.webAddress)
{
    ConecCep = std::make_unique<addressdb::Connection>(settings.connection);
    FDTransactionCEP = std::make_unique<addressdb::Transaction>(*ConecCep);
    QCEP = std::make_unique<addressdb::Query>(*ConecCep, *FDTransactionCEP);
    QCEP->addSql(QStringLiteral("select * from CEPTARN"));
    DSCEP = new lookup::AddressGridModel(*QCEP, this);
    DSCEP->setObjectName(QStringLiteral("DSCEP"));
    m_loader = new addressdb::UfLoader(settings.connection, this);
    QCEP->setForgiving(settings.forgivingSearch);
    m_loader->setStreetForms(settings.forgivingSearch);

    buildControls();
    bindEvents();

    // The database is not held while idle: at start it must answer once, within the attach time.
    if (check == StartCheck::Database) {
        FDPhysFBDriverLink1 = &addressdb::Connection::clientFor(settings.connection);
        // A first run, or a database moved away: what to do, rather than the engine's I/O error.
        const QString& database = settings.connection.database;
        if (!addressdb::isServerPath(database) && !QFileInfo::exists(database))
            throw std::runtime_error(lookup::missingDatabaseMessage(settings).toStdString());
        addressdb::UfLoader::probe(settings.connection);
    }
    FormCreate();
}

TCepTarnFor::~TCepTarnFor()
{
    // A load still running is cancelled now, before anything it reports to is gone.
    delete m_loader;
    m_loader = nullptr;
    endWait();
    // The query goes before the widgets (members die before children): unhook the grid first.
    DBGridCep->setModel(nullptr);
    delete DSCEP;
    DSCEP = nullptr;
    QCEP->blockSignals(true);
}

void TCepTarnFor::buildControls()
{
    // Where the window's fonts are not installed, metric-compatible sans fonts stand in.
    for (const char* family : {"Segoe UI Light", "Segoe UI Semibold", "Tahoma"})
        QFont::insertSubstitutions(
            QLatin1String(family),
            {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    // A rich-text label draws its links in the application's link colour, whatever its own palette
    // says: the program's links are in the system highlight colour.
    QPalette application = QGuiApplication::palette();
    application.setColor(QPalette::Link, application.color(QPalette::Highlight));
    QGuiApplication::setPalette(application);
    setObjectName(QStringLiteral("CepTarnFor"));
    setWindowTitle(QStringLiteral("CONSULTA CEP"));
    setWindowIcon(makeWindowIcon());
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFont(pixelFont(QStringLiteral("Segoe UI Light"), 11));
    setAutoFillBackground(true);
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, windowPalette.color(QPalette::Button)); // button face
    setPalette(windowPalette);
    resize(805, 426);

    // Hidden behind the client panel.
    Label3 = makeLabel(this, "Label3", QStringLiteral("Label3"), QRect(120, 300, 40, 20));
    Label5 = makeLabel(this, "Label5", QStringLiteral("Label5"), QRect(320, 300, 40, 20));
    Label7 = makeLabel(this, "Label7", QStringLiteral("Label7"), QRect(520, 300, 40, 20));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setAutoFillBackground(true);
    setColors(Panel1, Qt::black, Qt::white, QPalette::Window);
    Panel1->setGeometry(0, 0, 805, 41);

    Label9 =
        makeLabel(Panel1, "Label9", QStringLiteral("O melhor sistema para representante comercial clique :"),
                  QRect(24, 4, 502, 28));
    Label9->setFont(pixelFont(QStringLiteral("Segoe UI Semibold"), 20));
    setColors(Label9, QColor(0, 0, 160), Qt::white, QPalette::Window);

    LinkLabel1 = makeLabel(Panel1, "LinkLabel1", QString(20, QLatin1Char(' ')), QRect(544, 4, 104, 32));
    LinkLabel1->setTextFormat(Qt::RichText);
    LinkLabel1->setCursor(Qt::PointingHandCursor);
    // The whole label is the link: a click anywhere on it runs LinkLabel1Click.
    LinkLabel1->setTextInteractionFlags(Qt::NoTextInteraction);
    LinkLabel1->setFocusPolicy(Qt::TabFocus);
    LinkLabel1->setFont(pixelFont(QStringLiteral("Segoe UI Light"), 20));
    setColors(LinkLabel1, palette().color(QPalette::Highlight), Qt::white, QPalette::Window);
    QPalette linkPalette = LinkLabel1->palette();
    linkPalette.setColor(QPalette::Link, palette().color(QPalette::Highlight));
    LinkLabel1->setPalette(linkPalette);

    TelaCep = new QFrame(this);
    TelaCep->setObjectName(QStringLiteral("TelaCep"));
    TelaCep->setFrameShape(QFrame::NoFrame);
    TelaCep->setAutoFillBackground(true);
    TelaCep->setFont(pixelFont(QStringLiteral("Segoe UI Light"), 13));
    setColors(TelaCep, kNavy, kPanelGrey, QPalette::Window);
    TelaCep->setGeometry(3, 44, 799, 379);

    const QFont labelFont = pixelFont(QStringLiteral("Segoe UI Light"), 15, true);
    auto panelLabel = [&](const char* name, const char* caption, QRect geometry) {
        QLabel* label = makeLabel(TelaCep, name, QString::fromUtf8(caption), geometry);
        label->setFont(labelFont);
        return label;
    };
    Label65 = panelLabel("Label65", "Escolha a U.F.", QRect(8, 14, 97, 20));
    Label63 = panelLabel("Label63", "C.e.p.", QRect(176, 11, 40, 20));
    Label64 = panelLabel("Label64", "Endereço", QRect(331, 14, 68, 20));
    Label2 = panelLabel("Label2", "CEP (copiar)", QRect(8, 288, 87, 20));
    Label1 = panelLabel("Label1", "Loug. (copiar)", QRect(114, 289, 98, 20));
    Label4 = panelLabel("Label4", "Bair (copiar)", QRect(310, 288, 86, 20));
    Label6 = panelLabel("Label6", "Cid. (copiar)", QRect(504, 289, 86, 20));
    Label8 = panelLabel("Label8", "Uf (copiar)", QRect(694, 290, 75, 20));

    UFTarn = new QComboBox(TelaCep);
    UFTarn->setObjectName(QStringLiteral("UFTarn"));
    UFTarn->setGeometry(9, 34, 69, 27);
    UFTarn->setEditable(true);
    UFTarn->setInsertPolicy(QComboBox::NoInsert);
    UFTarn->addItems({QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"),
                      QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
                      QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MT"), QStringLiteral("MS"),
                      QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PR"),
                      QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
                      QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"),
                      QStringLiteral("SP"), QStringLiteral("SE"), QStringLiteral("TO")});
    UFTarn->setCurrentIndex(-1);
    UFTarn->setValidator(new lookup::UpperCaseValidator(0, UFTarn));
    UFTarn->setFont(pixelFont(QStringLiteral("Tahoma"), 16));
    setColors(UFTarn, kNavy, kFieldGrey, QPalette::Base);
    setColors(UFTarn->lineEdit(), kNavy, kFieldGrey, QPalette::Base);

    EditCep = new lookup::MaskEdit(TelaCep);
    EditCep->setObjectName(QStringLiteral("EditCep"));
    EditCep->setGeometry(176, 34, 92, 27);
    // Eight optional digits with a literal "-" after the fifth; "_" marks the unfilled ones.
    EditCep->setInputMask(QStringLiteral("00000-000;_"));
    EditCep->setFrame(false);
    EditCep->setFont(pixelFont(QStringLiteral("Tahoma"), 16));
    setColors(EditCep, kNavy, kFieldGrey, QPalette::Base);

    EditLogradouro = makeInputBox(TelaCep, "EditLogradouro", QRect(331, 34, 291, 27));
    // Only the program sets longer texts in the copy boxes; this box is the user's alone, so a
    // longer paste is cut at 80 as an edit box with a maximum length does.
    EditLogradouro->setMaxLength(kTypedMax);

    DBGridCep = new lookup::AddressGrid(TelaCep);
    DBGridCep->setObjectName(QStringLiteral("DBGridCep"));
    DBGridCep->setGeometry(9, 85, 785, 188);
    DBGridCep->setFont(pixelFont(QStringLiteral("Segoe UI Light"), 16));
    DBGridCep->setCellFont(pixelFont(QStringLiteral("Segoe UI Light"), 13));
    DBGridCep->setModel(DSCEP);
    DBGridCep->viewport()->setCursor(Qt::PointingHandCursor);
    setColors(DBGridCep, kNavy, Qt::white, QPalette::Base);
    QHeaderView* titles = DBGridCep->horizontalHeader();
    QFont titleFont = pixelFont(QStringLiteral("Segoe UI Light"), 15);
    titleFont.setStyleStrategy(QFont::PreferAntialias);
    titles->setFont(titleFont);
    setColors(titles, kNavy, Qt::white, QPalette::Button);
    setColors(titles, kNavy, Qt::white, QPalette::Window);
    // CEP and UF are as wide as their eight and two characters and their titles need.
    const int widths[] = {70, 231, 175, 253, 30};
    for (int c = 0; c < lookup::AddressGridModel::kColumnCount; ++c)
        DBGridCep->setColumnWidth(c, widths[c]);

    LougCop = makeInputBox(TelaCep, "LougCop", QRect(115, 314, 174, 27));
    CepCop = makeInputBox(TelaCep, "CepCop", QRect(9, 314, 97, 27));
    BaiCop = makeInputBox(TelaCep, "BaiCop", QRect(310, 317, 174, 27));
    CidCop = makeInputBox(TelaCep, "CidCop", QRect(504, 318, 174, 27));
    UfCop = makeInputBox(TelaCep, "UfCop", QRect(697, 318, 76, 27));

    SpeedButton1 = new QToolButton(TelaCep);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("ENVIA DADOS CEP"));
    SpeedButton1->setGeometry(8, 347, 121, 27);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->hide();

    m_loadingNote = new QLabel(DBGridCep->viewport());
    m_loadingNote->setObjectName(QStringLiteral("LabelCarregando"));
    m_loadingNote->setAlignment(Qt::AlignCenter);
    m_loadingNote->setFont(pixelFont(QStringLiteral("Segoe UI Light"), 15, true));
    setColors(m_loadingNote, kNavy, Qt::white, QPalette::Window);
    m_loadingNote->hide();

    Memo1 = new QPlainTextEdit(TelaCep);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(757, 36, 185, 169);
    Memo1->setPlainText(QString());
    Memo1->hide();

    // Tab order: the client panel's controls, then the banner's link.
    QWidget* order[] = {UFTarn, EditCep, EditLogradouro, DBGridCep, LougCop,   CepCop,
                        Memo1,  BaiCop,  CidCop,         UfCop,     LinkLabel1};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    for (QLabel* label : findChildren<QLabel*>())
        fitWidth(label);
}

void TCepTarnFor::bindEvents()
{
    connect(EditCep, &QLineEdit::textChanged, this,
            [this] { lookup::guarded(this, [this] { EditCepChange(); }); });
    connect(EditLogradouro, &QLineEdit::textChanged, this,
            [this] { lookup::guarded(this, [this] { EditLogradouroChange(); }); });

    // The grid's current row is the query's current row, whichever of them moves.
    connect(DBGridCep->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) QCEP->setCurrentRow(current.row());
            });
    connect(QCEP.get(), &addressdb::Query::currentRowChanged, this, &TCepTarnFor::showCurrentRow);
    // Loading starts as soon as the UF box names a UF; the grid changes only when the user searches.
    // Looked at once the box has settled (its inline completion selects what it proposes after
    // saying the text changed): a UF typed or picked loads at once, one only proposed if it stays.
    m_prefetchDelay = new QTimer(this);
    m_prefetchDelay->setSingleShot(true);
    connect(UFTarn, &QComboBox::editTextChanged, this, [this] { m_prefetchDelay->start(0); });
    connect(m_prefetchDelay, &QTimer::timeout, this, [this] {
        if (m_prefetchDelay->interval() == 0 && UFTarn->lineEdit()->hasSelectedText()) {
            m_prefetchDelay->start(300);
            return;
        }
        m_prefetchDelay->setInterval(0);
        prefetch(UFTarn->currentText());
    });
    connect(m_loader, &addressdb::UfLoader::loaded, this, &TCepTarnFor::rowsArrived);
    connect(m_loader, &addressdb::UfLoader::failed, this,
            [this](const QString&, const QString& message) { loadFailed(message); });
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { lookup::guarded(this, [this] { SpeedButton1Click(); }); });
    LinkLabel1->installEventFilter(this);

    for (QWidget* control : {static_cast<QWidget*>(UFTarn), static_cast<QWidget*>(EditCep),
                             static_cast<QWidget*>(EditLogradouro), static_cast<QWidget*>(DBGridCep)})
        control->installEventFilter(this);
}

// The grid shows a new current row, or new rows after a filter: the copy boxes follow it. A filter
// that leaves no rows shows nothing new, and the boxes keep what they had.
void TCepTarnFor::showCurrentRow(int passingRow)
{
    if (passingRow < 0) return;
    DSCEP->fetchUpTo(passingRow);
    const QModelIndex current = DBGridCep->currentIndex();
    if (current.row() != passingRow)
        DBGridCep->setCurrentIndex(DSCEP->index(passingRow, current.isValid() ? current.column() : 0));
    if (m_searching)
        m_rowShownDuringSearch = true;
    else
        AtualizaCopia();
}

bool TCepTarnFor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        // Whatever brings the focus back (a popup closing among them), the control has it now.
        if (watched == UFTarn)
            UFTarnEnter();
        else if (watched == EditCep)
            EditCepEnter();
        else if (watched == EditLogradouro)
            EditLogradouroEnter();
        else if (watched == DBGridCep)
            DBGridCepEnter();
        break;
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
    case QEvent::MouseButtonRelease:
        if (watched == LinkLabel1 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            LinkLabel1->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            lookup::guarded(this, [this] { LinkLabel1Click(); });
            return true;
        }
        break;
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
    Pesquisa(QStringLiteral("CEP"), lookup::cepSearchText(EditCep->maskedText()));
    // A search that waits for its rows fills the boxes when they are in.
    if (!isWaitingForRows()) AtualizaCopia();
}

void TCepTarnFor::EditLogradouroChange()
{
    Pesquisa(QStringLiteral("LOGRADOURO"), EditLogradouro->text());
}

void TCepTarnFor::Pesquisa(const QString& campo, const QString& texto)
{
    // Loading and filtering move the current row; the copy boxes follow only the row the search
    // ends on, as the grid shows only that.
    m_searching = true;
    m_rowShownDuringSearch = false;
    bool done = false;
    try {
        done = search(campo, texto);
    } catch (...) {
        endSearch();
        throw;
    }
    endSearch();
    if (done)
        endWait();
    else
        waitForRows(campo);
}

void TCepTarnFor::endSearch()
{
    m_searching = false;
    if (m_rowShownDuringSearch && QCEP->currentRow() >= 0) AtualizaCopia();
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
    if (JaFezCepTarn == 0) {
        QCEP->close();
        m_loader->recycle(QCEP->takeSpare());
        QCEP->clearSql();
        for (const QString& line : addressdb::UfLoader::ufStatement(UfFil).split(QLatin1Char('\n')))
            QCEP->addSql(line);
        std::optional<addressdb::RowStore> rows = m_loader->take(UfFil);
        if (!rows) {
            m_loader->load(UfFil);
            return false;
        }
        QCEP->openWith(std::move(*rows));
        JaFezCepTarn = 1;
    }
    const QString pattern = QStringLiteral("%") + texto + QStringLiteral("%");
    QCEP->setFilter(QStringLiteral("(") + campo + QStringLiteral(" like ") + quoted(pattern) +
                    QStringLiteral(")"));
    QCEP->setFiltered(true);
    return true;
}

// The UF box names a UF: its rows start loading now, so that they are usually in by the time the
// first digit is typed.
void TCepTarnFor::prefetch(const QString& uf)
{
    if (UFTarn->findText(uf, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) return;
    if (JaFezCepTarn == 1 && UfFil == uf) return;
    m_loader->load(uf);
}

// Until the rows are in, the grid is empty and says what it waits for, and the copy boxes hold
// nothing (nothing of the last UF can be copied under the new one).
void TCepTarnFor::waitForRows(const QString& campo)
{
    if (!m_waitingField) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        for (QLineEdit* box : {CepCop, LougCop, BaiCop, CidCop, UfCop})
            box->clear();
    }
    m_waitingField = campo;
    m_loadingNote->setText(QStringLiteral("Carregando os endereços de %1…").arg(UfFil));
    m_loadingNote->setGeometry(DBGridCep->viewport()->rect());
    m_loadingNote->show();
}

void TCepTarnFor::endWait()
{
    if (!m_waitingField) return;
    m_waitingField.reset();
    m_loadingNote->hide();
    QGuiApplication::restoreOverrideCursor();
}

// The search that waits runs again, with what the boxes hold now.
void TCepTarnFor::rowsArrived()
{
    if (!m_waitingField) return; // loaded ahead: the next search takes the rows
    const QString field = *m_waitingField;
    endWait();
    lookup::guarded(this, [this, field] {
        if (field == QLatin1String("CEP"))
            EditCepChange();
        else
            EditLogradouroChange();
    });
}

// Shown only to a search that waits: one loaded ahead that fails is tried again by the search.
void TCepTarnFor::loadFailed(const QString& message)
{
    if (!m_waitingField) return;
    endWait();
    JaFezCepTarn = 0;
    QCEP->close();
    for (QLineEdit* box : {CepCop, LougCop, BaiCop, CidCop, UfCop})
        box->clear();
    lookup::showErrorBox(this, QCoreApplication::applicationName(), message);
}

void TCepTarnFor::AtualizaCopia()
{
    // The boxes show the database's text as stored: the upper case rule is for what the user types.
    auto show = [](QLineEdit* box, const QString& text) {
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
            box->setCursorPosition(0); // show the start of a long text
    } catch (const addressdb::DatabaseError&) {
        for (QLineEdit* box : {CepCop, LougCop, BaiCop, CidCop, UfCop})
            box->setText(QStringLiteral(" "));
    }
}
