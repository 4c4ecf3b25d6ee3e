#pragma once

#include "Recordset.h"

#include <QWidget>

class DbGrid;
class QPushButton;

// The consignment lines that expire by tomorrow (on the program's clock) without an import order,
// read once when the window opens.
class frmCereriExpirate : public QWidget {
    Q_OBJECT
public:
    explicit frmCereriExpirate(QWidget *parent = nullptr);

private:
    Recordset m_linii;
    DbGrid *grdCereri = nullptr;
    QPushButton *cmdClose = nullptr;
};
