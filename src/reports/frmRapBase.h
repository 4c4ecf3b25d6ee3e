#pragma once

#include "frmLstBase.h"

#include <QDate>
#include <initializer_list>

class QDateEdit;
class QGroupBox;
class QWidget;

// What the four report windows share: they stay open between commands, answer an empty report
// with "Nu exista inregistrari", check that a period does not end before it starts, read their
// rows under the busy cursor, and add the company's identity after their own parameters.
class frmRapBase : public frmLstBase {
    Q_OBJECT
protected:
    frmRapBase(const QString &caption, const QString &templateFile, QWidget *parent = nullptr);

    QString templatePath() const override;
    bool prepareData(bool design) final;
    bool addVariables(clsListLabel &ll, bool design) final;

    // Reads the report's rows into rs and rs_child; false ends the command.
    virtual bool citesteDate(bool design) = 0;
    // The report's own parameters, in the order its template receives them.
    virtual void adaugaParametri(clsListLabel &ll, bool design) = 0;
    // Called after the report's own parameters and the company's identity; the wrapper may be
    // given its event handlers here.
    virtual void pregatesteListarea(clsListLabel &) {}

    // Whether the period's start lies after its end; then the window says so.
    static bool perioadaGresita(const QDate &dela, const QDate &panala);
    // A date picker of the report windows.
    static QDateEdit *datePicker(QWidget *parent, const char *name, const QDate &date);

    // One row of a frame: a label (its object name may be null) before its control.
    struct Rand {
        const char *eticheta;
        QString text;
        QWidget *camp;
    };
    // A frame whose rows stand one under the other, each label the buddy of its control.
    static QGroupBox *cadru(QWidget *parent, const char *name, const QString &caption, std::initializer_list<Rand> randuri);

private:
    QString m_template;
};
