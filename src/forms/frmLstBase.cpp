/*
 * Builds the shared print dialog and runs its commands through runCommand. The subclass first
 * prepares its data, and the detail rows are checked when a message style is set. A clsListLabel
 * is then made with the dialog's recordsets, template and engine, the subclass adds its variables,
 * and the wrapper either designs or prints. After the command the dialog closes unless told to
 * stay open, and closing releases both recordsets.
 */
#include "frmLstBase.h"

#include "HtmlReportEngine.h"
#include "MessagePresenter.h"
#include "MsgBoxLayout.h"
#include "PrintData.h"
#include "ReportEngine.h"
#include "clsListLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kButtonWidth = 1095;
constexpr int kButtonHeight = 375;
constexpr int kMargin = 120;
constexpr int kButtonGap = 105;

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(MsgBoxLayoutRules::twipsToPixels(kButtonWidth), MsgBoxLayoutRules::twipsToPixels(kButtonHeight));
    // Without auto-default, a focused button does not become the dialog's default, so Enter does
    // not press it.
    b->setAutoDefault(false);
    return b;
}

bool hasRows(const Recordset &r)
{
    // A recordset that is none counts as having no rows.
    return !r.isNone() && r.recordCount() > 0;
}

}

frmLstBase::frmLstBase(const QString &caption, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(caption);
    cmdDesign = makeButton(this, "cmdDesign", QStringLiteral("Proiectare"));
    cmdVisualizare = makeButton(this, "cmdVisualizare", QStringLiteral("Listare"));
    cmdAnulare = makeButton(this, "cmdAnulare", QStringLiteral("Iesire"));
    // The hidden button keeps its place, so revealing it moves nothing.
    QSizePolicy keep = cmdDesign->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    cmdDesign->setSizePolicy(keep);
    cmdDesign->hide();
    cmdVisualizare->installEventFilter(this);

    connect(cmdVisualizare, &QPushButton::clicked, this, [this] { PrintReport(LL::PrintPreview); });
    connect(cmdDesign, &QPushButton::clicked, this, [this] { DesignReport(); });
    connect(cmdAnulare, &QPushButton::clicked, this, &QDialog::close);

    const int margin = MsgBoxLayoutRules::twipsToPixels(kMargin);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(MsgBoxLayoutRules::twipsToPixels(kButtonGap));
    buttons->addWidget(cmdDesign);
    buttons->addWidget(cmdVisualizare);
    buttons->addWidget(cmdAnulare);
    buttons->addStretch();
    m_body = new QVBoxLayout;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addLayout(m_body);
    layout->addLayout(buttons);
    // The dialog takes the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    cmdVisualizare->setFocus();
}

frmLstBase::~frmLstBase() = default;

bool frmLstBase::eventFilter(QObject *watched, QEvent *event)
{
    // The key code alone counts: P with or without Shift.
    if (watched == cmdVisualizare && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_P)
        cmdDesign->show();
    // The press is not swallowed here; the base filter decides what happens to it.
    return QDialog::eventFilter(watched, event);
}

bool frmLstBase::prepareData(bool)
{
    return true;
}

bool frmLstBase::addVariables(clsListLabel &, bool)
{
    return true;
}

void frmLstBase::addCompanyVariables(clsListLabel &ll)
{
    const Recordset info = PrintData::companyIdentity();
    if (info.isNone())
        return;
    ll.AddVarsFromRecordset(info, PrintData::companyIdentityColumns());
    // Values are read only when the cursor is on a row, and a missing column also gives Null.
    const bool onRow = !info.bof() && !info.eof();
    for (const PrintData::RenamedColumn &c : PrintData::kCompanyTextVariables) {
        const int column = info.fieldIndex(QLatin1String(c.column));
        const Value v = onRow && column >= 0 ? info.value(column) : Value::null();
        ll.VarsExtra.Add(QLatin1String(c.variable), LL::TypeText, v);
    }
}

int frmLstBase::PrintReport(qint16 mode)
{
    return runCommand(false, mode, m_engine);
}

int frmLstBase::DesignReport()
{
    return runCommand(true, 0, m_engine);
}

int frmLstBase::ExportPdf(const QString &path)
{
    auto engine = std::make_shared<HtmlReportEngine>();
    engine->setPdfOutput(path);
    // The PDF engine serves this command only, and m_engine is left as it was.
    return runCommand(false, LL::PrintPreview, engine);
}

int frmLstBase::runCommand(bool design, qint16 mode, std::shared_ptr<ReportEngine> engine)
{
    // Cleared first so that a stayOpen from an earlier command cannot carry over.
    m_stayOpen = false;
    int code = 0;
    try {
        if (prepareData(design)) {
            if (m_emptyRowsStyle >= 0 && !hasRows(rs_child)) {
                MsgBoxEx(QStringLiteral("Nu exista inregistrari"), m_emptyRowsStyle);
            } else {
                clsListLabel ll;
                if (engine)
                    ll.setEngine(engine);
                ll.rs = rs;
                ll.rsChild = rs_child;
                ll.setFileName(templatePath());
                ll.hwnd = this;
                if (addVariables(ll, design))
                    code = design ? ll.Design() : ll.Print_Preview(mode);
            }
        }
    } catch (const std::exception &) {
        // A failing engine or template ends the command with one message instead of leaving
        // the program through an event handler.
        MsgBoxEx(QStringLiteral("Eroare in modulul DllPrint"), vbOKOnly);
    }
    // This is also reached after an error or the empty-rows message, so the dialog closes then too
    // unless told to stay open.
    if (m_closesAfterCommand && !m_stayOpen)
        close();
    m_stayOpen = false;
    return code;
}

void frmLstBase::done(int result)
{
    // done runs on accept, on reject and when the window is closed, so the recordsets are released
    // on every way out.
    rs = Recordset();
    rs_child = Recordset();
    QDialog::done(result);
}
