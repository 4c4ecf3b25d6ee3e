/*
 * A dialog for editing an HTML report template. It loads the file at the given path into a
 * plain-text editor and lists the variables (and, for list projects, the fields) as entries that
 * insert a {{name}} placeholder when clicked. It draws the first page through ReportTemplate and
 * ReportDocument, using the records passed in as the sample data. Each text change restarts a 400
 * ms single-shot timer, so the preview is rebuilt once typing pauses. "Schita" replaces the source
 * with a generated starter template, saving goes through QSaveFile, and closing asks to save when
 * the text has changed.
 */
#include "frmReportDesigner.h"

#include "FileUtil.h"
#include "ReportDocument.h"
#include "ReportEngine.h"
#include "ReportTemplate.h"
#include "ScreenFit.h"

#include "MessagePresenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Scale of the preview image of the first page; 0.6 draws it at 60% of the document's own size.
constexpr double kPreviewZoom = 0.6;

// Type label shown beside each list entry; any type not matched below, plain text included, reads
// "text".
QString typeName(int type)
{
    switch (type) {
    case LL::TypeNumeric: return QStringLiteral("numeric");
    case LL::TypeDate: return QStringLiteral("data");
    case LL::TypeDateJulian: return QStringLiteral("data (zi iuliana)");
    case LL::TypeBoolean: return QStringLiteral("logic");
    default: return QStringLiteral("text");
    }
}

// One list row per item, shown as "name  (kind, type)". The bare name is kept under Qt::UserRole
// so insertItem can insert it without that decoration, and the item's contents become the tooltip.
void addItems(QListWidget *list, const QString &kind, const ReportRecord &items)
{
    for (const ReportItem &item : items) {
        auto *row = new QListWidgetItem(QStringLiteral("%1  (%2, %3)").arg(item.name, kind, typeName(item.type)), list);
        row->setData(Qt::UserRole, item.name);
        row->setToolTip(item.contents);
    }
}

}

frmReportDesigner::frmReportDesigner(const QString &title, int projectType, const QString &path,
                                     const ReportRecord &variables, const ReportRecord &fields, QWidget *parent)
    : QDialog(parent), m_path(path), m_projectType(projectType), m_variables(variables), m_fields(fields)
{
    setObjectName(QStringLiteral("frmReportDesigner"));
    setWindowTitle(QStringLiteral("%1 - %2").arg(title, QFileInfo(path).fileName()));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    txtSursa = new QPlainTextEdit(this);
    txtSursa->setObjectName(QStringLiteral("txtSursa"));
    txtSursa->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtSursa->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    txtSursa->setPlaceholderText(QStringLiteral(
        "Sablon HTML: <header> si <footer> sunt antetul si subsolul paginii ({{Pagina}}, {{NrPagini}}); "
        "{{#Detalii}}...{{/Detalii}} se repeta pentru fiecare rand. \"Schita\" creeaza un sablon de pornire."));
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        txtSursa->setPlainText(QString::fromUtf8(file.readAll()));
    // Cleared after loading, so the loaded text does not count as an edit and confirmClose only
    // asks once the user has changed something. A missing or unreadable file leaves the editor
    // empty.
    txtSursa->document()->setModified(false);

    lstCampuri = new QListWidget(this);
    lstCampuri->setObjectName(QStringLiteral("lstCampuri"));
    lstCampuri->setToolTip(QStringLiteral("Un clic insereaza numele in sablon"));
    addItems(lstCampuri, QStringLiteral("variabila"), m_variables);
    // Fields are listed only for list projects; every other project type shows just the variables.
    if (m_projectType == LL::ProjectList)
        addItems(lstCampuri, QStringLiteral("camp"), m_fields);

    lblPrevizualizare = new QLabel;
    lblPrevizualizare->setObjectName(QStringLiteral("lblPrevizualizare"));
    auto *scroll = new QScrollArea;
    scroll->setWidget(lblPrevizualizare);
    scroll->setBackgroundRole(QPalette::Dark);

    auto *right = new QSplitter(Qt::Vertical);
    right->addWidget(lstCampuri);
    right->addWidget(scroll);
    // The preview pane gets three times the height of the list.
    right->setStretchFactor(1, 3);
    auto *main = new QSplitter(Qt::Horizontal);
    main->addWidget(txtSursa);
    main->addWidget(right);
    main->setStretchFactor(0, 3);
    main->setStretchFactor(1, 2);

    lblStare = new QLabel(this);
    lblStare->setObjectName(QStringLiteral("lblStare"));
    auto *cmdSchita = new QPushButton(QStringLiteral("S&chita"), this);
    cmdSchita->setObjectName(QStringLiteral("cmdSchita"));
    cmdSalvare = new QPushButton(QStringLiteral("&Salvare"), this);
    cmdSalvare->setObjectName(QStringLiteral("cmdSalvare"));
    auto *cmdIesire = new QPushButton(QStringLiteral("&Iesire"), this);
    cmdIesire->setObjectName(QStringLiteral("cmdIesire"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblStare, 1);
    buttons->addWidget(cmdSchita);
    buttons->addWidget(cmdSalvare);
    buttons->addWidget(cmdIesire);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(main, 1);
    layout->addLayout(buttons);

    // Each textChanged restarts the single-shot timer, so a burst of typing yields one refresh 400
    // ms after the last keystroke instead of a rebuild per character.
    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(400);
    connect(m_refresh, &QTimer::timeout, this, &frmReportDesigner::refreshPreview);
    connect(txtSursa, &QPlainTextEdit::textChanged, m_refresh, qOverload<>(&QTimer::start));
    connect(lstCampuri, &QListWidget::itemClicked, this, &frmReportDesigner::insertItem);
    connect(cmdSchita, &QPushButton::clicked, this, &frmReportDesigner::insertSkeleton);
    connect(cmdSalvare, &QPushButton::clicked, this, &frmReportDesigner::save);
    connect(cmdIesire, &QPushButton::clicked, this, &QDialog::reject);

    resize(ScreenFit::bounded(this, QSize(1200, 800)));
    // The first preview is built only after every widget exists, because refreshPreview writes to
    // both lblStare and lblPrevizualizare.
    refreshPreview();
}

QString frmReportDesigner::source() const { return txtSursa->toPlainText(); }

bool frmReportDesigner::isModified() const { return txtSursa->document()->isModified(); }

void frmReportDesigner::refreshPreview()
{
    // Parsed from the editor's text rather than the file, so unsaved edits show, with the template
    // file's folder passed alongside. An invalid template only updates the status line, which
    // leaves the last good preview in place.
    ReportTemplate tpl = ReportTemplate::fromSource(source(), QFileInfo(m_path).absolutePath());
    if (!tpl.isValid()) {
        lblStare->setText(QStringLiteral("Eroare in sablon: %1").arg(tpl.error()));
        return;
    }
    // The sample data is one block whose values are the variables. For list projects, m_fields is
    // appended to its rows, so tables show the field values as detail data.
    ReportBlock block{m_variables, {}};
    if (m_projectType == LL::ProjectList)
        block.rows.append(m_fields);
    ReportDocument doc;
    doc.build(std::move(tpl), {block});
    doc.settle();
    // The page count is stored for previewPages and the status line, although only page 0 is
    // drawn.
    m_previewPages = doc.pageCount();
    lblPrevizualizare->setPixmap(QPixmap::fromImage(doc.pageImage(0, kPreviewZoom)));
    // Resized to the new pixmap so the scroll area's scroll bars match the page.
    lblPrevizualizare->resize(lblPrevizualizare->sizeHint());
    lblStare->setText(QStringLiteral("%1 pagina(i) cu datele curente").arg(m_previewPages));
}

void frmReportDesigner::insertItem(QListWidgetItem *item)
{
    if (!item)
        return;
    // Inserted at the cursor, replacing any selection. The resulting textChanged schedules a
    // preview refresh, and focus goes back to the editor so typing continues there.
    txtSursa->insertPlainText(QStringLiteral("{{%1}}").arg(item->data(Qt::UserRole).toString()));
    txtSursa->setFocus();
}

void frmReportDesigner::insertSkeleton()
{
    // Asks only when the source holds more than whitespace; any answer but Yes keeps the current
    // text.
    if (!source().trimmed().isEmpty()
        && MsgBox(QStringLiteral("Sablonul curent va fi inlocuit cu o schita. Continuati?"), vbYesNo | vbQuestion,
                  windowTitle()) != vbYes)
        return;
    // Selecting everything and inserting replaces the whole text as one edit, which marks the
    // document modified. The preview is refreshed at once rather than waiting for the timer.
    txtSursa->selectAll();
    txtSursa->insertPlainText(skeleton());
    refreshPreview();
}

// Starter template: a header with {{DENUMIRE}}, the template file's base name as the heading, then
// a two-column table with every variable's name and placeholder. For list projects with fields, a
// bordered table follows, naming each field in its header row and repeating its {{#Detalii}} row
// per detail row, with numeric fields right-aligned through class "numar". A footer with page
// numbers closes it. Example: for "Vanzari.html" with variables A and B, the heading is "Vanzari"
// and the rows are "A | {{A}}" and "B | {{B}}".
QString frmReportDesigner::skeleton() const
{
    QString html = QStringLiteral(
        "<html>\n<head>\n<style>\nbody { font-family: 'DejaVu Sans'; font-size: 9pt; }\n"
        "th { background-color: #e0e4ec; }\n.numar { text-align: right; }\n</style>\n</head>\n<body>\n"
        "<header><p><b>{{DENUMIRE}}</b></p><hr/></header>\n<h2 align=\"center\">%1</h2>\n<table cellpadding=\"2\">\n")
        .arg(QFileInfo(m_path).completeBaseName());
    for (const ReportItem &v : m_variables)
        html += QStringLiteral("<tr><td>%1</td><td>{{%1}}</td></tr>\n").arg(v.name);
    html += QStringLiteral("</table>\n");
    if (m_projectType == LL::ProjectList && !m_fields.isEmpty()) {
        html += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n<thead><tr>");
        for (const ReportItem &f : m_fields)
            html += QStringLiteral("<th>%1</th>").arg(f.name);
        html += QStringLiteral("</tr></thead>\n{{#Detalii}}<tr>");
        for (const ReportItem &f : m_fields)
            html += f.type == LL::TypeNumeric ? QStringLiteral("<td class=\"numar\">{{%1}}</td>").arg(f.name)
                                              : QStringLiteral("<td>{{%1}}</td>").arg(f.name);
        html += QStringLiteral("</tr>{{/Detalii}}\n</table>\n");
    }
    html += QStringLiteral("<footer><hr/><p align=\"right\">Pagina {{Pagina}} din {{NrPagini}}</p></footer>\n"
                           "</body>\n</html>\n");
    return html;
}

bool frmReportDesigner::save()
{
    // The folder is created first so a template can be saved into a folder that does not exist
    // yet. QSaveFile replaces the target only on commit, so a failed write leaves the old file
    // untouched.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly) || out.write(source().toUtf8()) < 0 || !out.commit()) {
        MsgBox(QStringLiteral("Sablonul nu a putut fi salvat in %1: %2").arg(m_path, FileUtil::errorText(out)),
               vbExclamation, windowTitle());
        return false;
    }
    // The modified flag is cleared only after a successful commit, so a failed save still counts
    // as unsaved.
    txtSursa->document()->setModified(false);
    lblStare->setText(QStringLiteral("Sablonul a fost salvat."));
    return true;
}

// True when the dialog may close: text unchanged, Yes followed by a successful save, or No. A
// failed save, Cancel or any other answer keeps it open.
bool frmReportDesigner::confirmClose()
{
    if (!isModified())
        return true;
    switch (MsgBox(QStringLiteral("Salvati modificarile sablonului?"), vbYesNoCancel | vbQuestion, windowTitle())) {
    case vbYes: return save();
    case vbNo: return true;
    default: return false;
    }
}

void frmReportDesigner::reject()
{
    // Esc and "Iesire" both end up here. Once the user has saved or chosen No, the flag is cleared
    // so that a caller checking isModified afterwards sees no pending change.
    if (confirmClose()) {
        txtSursa->document()->setModified(false);
        QDialog::reject();
    }
}
