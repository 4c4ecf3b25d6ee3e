/*
 * Shared base for report windows built on frmLstBase. It holds the template's file name and gets
 * the data ready by clearing the recordsets, calling citesteDate and releasing cached pages. It
 * fills a clsListLabel's variables by calling adaugaParametri, the company variables and
 * pregatesteListarea in that order. It also offers helpers for date pickers and labelled frames of
 * fields.
 */
#include "frmRapBase.h"

#include "BusyCursor.h"
#include "Connection.h"
#include "PageCache.h"
#include "DatePicker.h"
#include "MessagePresenter.h"
#include "Session.h"
#include "basUtilities.h"
#include "clsListLabel.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

frmRapBase::frmRapBase(const QString &caption, const QString &templateFile, QWidget *parent)
    : frmLstBase(caption, parent), m_template(templateFile)
{
    // Report windows stay open after a command runs, and an empty result is reported with an
    // OK-only message.
    setClosesAfterCommand(false);
    setEmptyRowsStyle(vbOKOnly);
}

QString frmRapBase::templatePath() const
{
    return basUtilities::templatePath(m_template);
}

bool frmRapBase::prepareData(bool design)
{
    // Cleared before reading, so a failed read never leaves the previous report's rows behind.
    // They are cleared again on failure, because citesteDate may have filled them in part.
    rs = Recordset();
    rs_child = Recordset();
    BusyCursor busy;
    const bool read = citesteDate(design);
    // The rows are in memory now: the pages a year's read brought into the cache would stay
    // there for the rest of the session.
    try {
        // Any exception from releasing the cache is ignored: the data has already been read, and
        // the report goes ahead either way.
        PageCache::release(Connection::openConnectionString(gConnectionString));
    } catch (const std::exception &) {
    }
    if (read)
        return true;
    rs = Recordset();
    rs_child = Recordset();
    return false;
}

bool frmRapBase::addVariables(clsListLabel &ll, bool design)
{
    adaugaParametri(ll, design);
    addCompanyVariables(ll);
    pregatesteListarea(ll);
    return true;
}

// True, after a message, only when the start date is later than the end date; equal dates count as
// a valid period.
bool frmRapBase::perioadaGresita(const QDate &dela, const QDate &panala)
{
    if (dela <= panala)
        return false;
    MsgBoxEx(QStringLiteral("Data inceput trebuie sa fie mai mica decat data sfarsit"), vbOKOnly | vbInformation);
    return true;
}

QDateEdit *frmRapBase::datePicker(QWidget *parent, const char *name, const QDate &date)
{
    auto *d = new DatePicker(date, parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// One grid row per Rand: the label in column 0 with the field as its buddy, so the label's
// mnemonic moves focus to the field, and the field in column 1. Both the frame name and the label
// name are optional.
QGroupBox *frmRapBase::cadru(QWidget *parent, const char *name, const QString &caption, std::initializer_list<Rand> randuri)
{
    auto *frame = new QGroupBox(caption, parent);
    if (name)
        frame->setObjectName(QLatin1String(name));
    auto *grid = new QGridLayout(frame);
    int row = 0;
    for (const Rand &r : randuri) {
        auto *label = new QLabel(r.text, frame);
        if (r.eticheta)
            label->setObjectName(QLatin1String(r.eticheta));
        label->setBuddy(r.camp);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.camp, row, 1);
        ++row;
    }
    return frame;
}
