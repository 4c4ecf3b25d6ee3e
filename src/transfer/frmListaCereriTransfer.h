#pragma once

#include "Connection.h"
#include "Recordset.h"

#include <QWidget>

class DbGrid;
class QPushButton;
class WhereBuilder;
class extTDBGrid;

// The requests under way or finished (at least one line made into an import order), filtered by
// the user, with the selected request's lines marked open or consumed, and its print. Reads only.
class frmListaCereriTransfer : public QWidget {
    Q_OBJECT
public:
    explicit frmListaCereriTransfer(QWidget *parent = nullptr);
    ~frmListaCereriTransfer() override;

private:
    void Form_Load();
    void cmdSearch_Click();
    void grdAntete_SelChange();
    void showLines(qint32 key);
    void cmdListare_Click();
    qint32 currentKey() const;

    Connection m_filterConnection;
    Recordset m_antete;
    Recordset m_linii;
    qint32 m_liniiKey = 0;
    bool m_loading = false;

    WhereBuilder *wb = nullptr;
    DbGrid *grdAntete = nullptr;
    DbGrid *grdDetalii = nullptr;
    extTDBGrid *sortControl = nullptr;
    QPushButton *cmdUp = nullptr;
    QPushButton *cmdDown = nullptr;
    QPushButton *cmdListare = nullptr;
    QPushButton *cmdSearch = nullptr;
    QPushButton *cmdIesire = nullptr;
};
