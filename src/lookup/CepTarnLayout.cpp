// The lookup window's controls: their places, sizes, captions, colours, fonts and tab order.

#include "lookup/CepTarnUni.h"

#include "lookup/AddressGrid.h"
#include "lookup/AddressGridModel.h"
#include "lookup/AppIcon.h"
#include "lookup/CopyBox.h"
#include "lookup/FoundCount.h"
#include "lookup/LinkLabel.h"
#include "lookup/MaskEdit.h"
#include "lookup/UpperCaseValidator.h"
#include "lookup/WindowLook.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include <iterator>

using namespace lookup;

namespace {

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

// The client panel's captions: "Segoe UI Light" 15, bold, in the panel's navy.
QLabel* panelLabel(QWidget* panel, const char* name, const char* caption, QRect geometry)
{
    QLabel* label = makeLabel(panel, name, QString::fromUtf8(caption), geometry);
    label->setFont(pixelFont(QStringLiteral("Segoe UI Light"), 15, true));
    return label;
}

template <class Box = QLineEdit> QLineEdit* makeInputBox(QWidget* parent, const char* name, QRect geometry)
{
    auto* edit = new Box(parent);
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

} // namespace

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

    buildBanner();
    buildSearchBoxes();
    buildGrid();
    buildCopyBoxes();

    // Tab order: the client panel's controls, then the banner's link.
    QWidget* order[] = {UFTarn, EditCep, EditLogradouro, DBGridCep, LougCop,   CepCop,
                        Memo1,  BaiCop,  CidCop,         UfCop,     LinkLabel1};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    for (QLabel* label : findChildren<QLabel*>())
        fitWidth(label);
}

// The banner with the vendor's link, and the three labels the client panel hides.
void TCepTarnFor::buildBanner()
{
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

    // The whole label is the link: a click anywhere on it, or Enter or Space, runs LinkLabel1Click.
    LinkLabel1 = new lookup::LinkLabel(Panel1);
    LinkLabel1->setObjectName(QStringLiteral("LinkLabel1"));
    LinkLabel1->setText(QString(20, QLatin1Char(' ')));
    LinkLabel1->setGeometry(544, 4, 104, 32);
    LinkLabel1->setFont(pixelFont(QStringLiteral("Segoe UI Light"), 20));
    setColors(LinkLabel1, palette().color(QPalette::Highlight), Qt::white, QPalette::Window);
    QPalette linkPalette = LinkLabel1->palette();
    linkPalette.setColor(QPalette::Link, palette().color(QPalette::Highlight));
    LinkLabel1->setPalette(linkPalette);
}

// The client panel with its captions, and the three boxes the user types in.
void TCepTarnFor::buildSearchBoxes()
{
    TelaCep = new QFrame(this);
    TelaCep->setObjectName(QStringLiteral("TelaCep"));
    TelaCep->setFrameShape(QFrame::NoFrame);
    TelaCep->setAutoFillBackground(true);
    TelaCep->setFont(pixelFont(QStringLiteral("Segoe UI Light"), 13));
    setColors(TelaCep, kNavy, kPanelGrey, QPalette::Window);
    TelaCep->setGeometry(3, 44, 799, 379);

    Label65 = panelLabel(TelaCep, "Label65", "Escolha a U.F.", QRect(8, 14, 97, 20));
    Label63 = panelLabel(TelaCep, "Label63", "C.e.p.", QRect(176, 11, 40, 20));
    Label64 = panelLabel(TelaCep, "Label64", "Endereço", QRect(331, 14, 68, 20));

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
}

// The grid with the number of rows found under it, and the note it shows while a search waits
// for its rows.
void TCepTarnFor::buildGrid()
{
    const QRect place = kGridPlace;
    DBGridCep = new lookup::AddressGrid(TelaCep);
    DBGridCep->setObjectName(QStringLiteral("DBGridCep"));
    DBGridCep->setGeometry(QRect(place.topLeft(), kGridSize));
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
    static_assert(std::size(kGridColumnWidths) == lookup::AddressGridModel::kColumnCount);
    for (int c = 0; c < lookup::AddressGridModel::kColumnCount; ++c)
        DBGridCep->setColumnWidth(c, kGridColumnWidths[c]);

    m_foundCount = new lookup::FoundCount(TelaCep);
    m_foundCount->setGeometry(place.left(), place.bottom() + 1 - kCountStrip, place.width(), kCountStrip);
    m_foundCount->setContentsMargins(0, 0, 4, 0);
    m_foundCount->setFont(pixelFont(QStringLiteral("Segoe UI Light"), 13));
    m_foundCount->follow(DSCEP);

    m_loadingNote = new QLabel(DBGridCep->viewport());
    m_loadingNote->setObjectName(QStringLiteral("LabelCarregando"));
    m_loadingNote->setAlignment(Qt::AlignCenter);
    m_loadingNote->setFont(pixelFont(QStringLiteral("Segoe UI Light"), 15, true));
    setColors(m_loadingNote, kNavy, Qt::white, QPalette::Window);
    m_loadingNote->hide();
}

// The copy boxes, and the hidden send command with the box it sends from.
void TCepTarnFor::buildCopyBoxes()
{
    Label2 = panelLabel(TelaCep, "Label2", "CEP (copiar)", QRect(8, 288, 87, 20));
    Label1 = panelLabel(TelaCep, "Label1", "Loug. (copiar)", QRect(114, 289, 98, 20));
    Label4 = panelLabel(TelaCep, "Label4", "Bair (copiar)", QRect(310, 288, 86, 20));
    Label6 = panelLabel(TelaCep, "Label6", "Cid. (copiar)", QRect(504, 289, 86, 20));
    Label8 = panelLabel(TelaCep, "Label8", "Uf (copiar)", QRect(694, 290, 75, 20));

    LougCop = makeInputBox<lookup::CopyBox>(TelaCep, "LougCop", QRect(115, 314, 174, 27));
    static_cast<lookup::CopyBox*>(LougCop)->setShowsStretch(true);
    CepCop = makeInputBox<lookup::CopyBox>(TelaCep, "CepCop", QRect(9, 314, 97, 27));
    BaiCop = makeInputBox<lookup::CopyBox>(TelaCep, "BaiCop", QRect(310, 317, 174, 27));
    CidCop = makeInputBox<lookup::CopyBox>(TelaCep, "CidCop", QRect(504, 318, 174, 27));
    UfCop = makeInputBox<lookup::CopyBox>(TelaCep, "UfCop", QRect(697, 318, 76, 27));

    SpeedButton1 = new QToolButton(TelaCep);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("ENVIA DADOS CEP"));
    SpeedButton1->setGeometry(8, 347, 121, 27);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->hide();

    Memo1 = new QPlainTextEdit(TelaCep);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(757, 36, 185, 169);
    Memo1->setPlainText(QString());
    Memo1->hide();
}
