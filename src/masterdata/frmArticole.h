#pragma once

#include "MasterdataWindow.h"
#include "Recordset.h"
#include "cBLLArticole.h"

class DbGrid;
class LeaveValidator;
class QComboBox;
class QLineEdit;
class QPushButton;
class extTDBGrid;

// The billable articles: a list that finds by the start of the name or the code and groups by
// dragged headings, and the detail of one article (code, name, family, unit, VAT rate) that adds
// a new article on a second press of "Adaugare" or saves the one shown. The detail's hidden
// values (second name, origin, supplier, prices) travel in the detail, taken whole from the row
// each time an article is shown.
class frmArticole : public MasterdataWindow {
    Q_OBJECT
public:
    explicit frmArticole(QWidget *parent = nullptr);

private:
    void buildUi();
    void Form_Load();
    void Form_Activate();
    void IncarcaArticole(const QString &text);
    void showList(const ArticoleQuery &query);
    void TDBGrid1_RowColChange(int lastRow);
    void AfisareArticol();
    void CurataCampuri();
    void setArticleMode(const QString &code);
    ArticolDetaliu detaliu() const;
    void showDetail(const ArticolDetaliu &d);
    void showFamily(const QString &code);
    // Puts the list on the article without showing it; false when it is not listed.
    bool selectCode(const QString &code);
    // The list read again, standing on the article shown again as stored, or the detail emptied
    // when the article is gone.
    void reincarca(const QString &code);
    void cmdCauta_Click();
    void cmdAdauga_Click();
    void cmdSalvareArticol_Click();
    void cmdSterge_Click();
    void cmdListare_Click();

    ArticoleQuery m_query;
    Recordset datPrimaryRS;
    ArticolDetaliu m_hidden;
    DbGrid *TDBGrid1;
    extTDBGrid *m_sort;
    QLineEdit *txtCod;
    QLineEdit *txtDenumire;
    QComboBox *DataCombo2;
    QLineEdit *txtUM;
    QLineEdit *txtTVA;
    QLineEdit *txtControl;
    QComboBox *cboCautare;
    QLineEdit *txtCautare;
    QPushButton *cmdCauta, *cmdAdauga, *cmdSalvareArticol, *cmdListare, *cmdSterge, *cmdIesire;
    LeaveValidator *m_leave;
    bool m_binding = false;
};
