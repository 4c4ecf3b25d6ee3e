#pragma once

#include "Currency.h"
#include "Recordset.h"
#include "Value.h"
#include "cBLLBase.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// One import order, a row of CV_Comanda_Import: loads, inserts, saves and deletes it, proposes a
// number, tells whether a calculation note has closed it, and gives its print record, the order
// list and the position of its transfer-request line. Only the order's declarant (Agent) may save
// or delete it. Properties bear the column names (see cBLLBase for access by name); the typed
// accessors below are the same values.
class cBLLComandaImport : public cBLLBase {
public:
    cBLLComandaImport();
    cBLLComandaImport(const cBLLComandaImport &) = delete;
    cBLLComandaImport &operator=(const cBLLComandaImport &) = delete;

    // Text or Null; "" stores Null (lei).
    Value ID_DevizaIntermediar() const { return m_ID_DevizaIntermediar; }
    void setID_DevizaIntermediar(const Value &v) { setProperty(QStringLiteral("ID_DevizaIntermediar"), v); }
    Currency ValoareIntermediar() const { return m_ValoareIntermediar; }
    void setValoareIntermediar(Currency v) { m_ValoareIntermediar = v; }
    QString UserName() const { return m_UserName; }
    void setUserName(const QString &v) { m_UserName = v; }
    QDateTime DataValidare() const { return m_DataValidare; }
    void setDataValidare(const QDateTime &v) { m_DataValidare = v; }
    QString ID_Deviza() const { return m_ID_Deviza; }
    void setID_Deviza(const QString &v) { m_ID_Deviza = v; }
    double Valoare() const { return m_Valoare; }
    void setValoare(double v) { m_Valoare = v; }
    qint32 ID_TipMarfa() const { return m_ID_TipMarfa; }
    void setID_TipMarfa(qint32 v) { m_ID_TipMarfa = v; }
    qint32 ID_Beneficiar() const { return m_ID_Beneficiar; }
    void setID_Beneficiar(qint32 v) { m_ID_Beneficiar = v; }
    // ID_Comanda of the order loaded or inserted last; 0 for none.
    qint32 Pk() const { return m_Pk; }
    // Text or Null; "" stores Null (the insert then numbers the order by its key).
    Value Nr() const { return m_Nr; }
    void setNr(const Value &v) { setProperty(QStringLiteral("Nr"), v); }
    QDate DataIntrare() const { return m_DataIntrare; }
    void setDataIntrare(const QDate &v) { m_DataIntrare = v; }
    QString Agent() const { return m_Agent; }
    void setAgent(const QString &v) { m_Agent = v; }
    bool IntrareDirecta() const { return m_IntrareDirecta; }
    void setIntrareDirecta(bool v) { m_IntrareDirecta = v; }
    // 0 = no transfer-request line (a stored Null reads as 0).
    qint32 ID_CerereTransfer() const { return m_ID_CerereTransfer; }
    void setID_CerereTransfer(qint32 v) { m_ID_CerereTransfer = v; }
    QString Expeditor() const { return m_Expeditor; }
    void setExpeditor(const QString &v) { m_Expeditor = v; }
    qint16 NrColete() const { return m_NrColete; }
    void setNrColete(qint16 v) { m_NrColete = v; }
    float Greutate() const { return m_Greutate; }
    void setGreutate(float v) { m_Greutate = v; }
    QString NrDVI() const { return m_NrDVI; }
    void setNrDVI(const QString &v) { m_NrDVI = v; }
    // Invalid date = not known yet (Null).
    QDate DataDVI() const { return m_DataDVI; }
    void setDataDVI(const QDate &v) { m_DataDVI = v; }
    // The intermediary agent's partner code; 0 = none.
    qint32 ID_Agent() const { return m_ID_Agent; }
    void setID_Agent(qint32 v) { m_ID_Agent = v; }

    // A copy of the rows getComandaByCriteria read last; Controls2Prop needs it.
    Recordset getRecordset() const { return m_Recordset; }

    // Loads the first order meeting the condition (SQL without WHERE, '?' for each of params;
    // "" for none) and returns this object. Nothing changes when no order meets it.
    cBLLComandaImport &getComandaByCriteria(const QString &sCriteria, const QList<Value> &params = {});
    // The current row into the properties; an error is reported and stops the copy there.
    void Recordset2Prop(const Recordset &recordset);
    // Inserts the order; bFromCT: generated from a transfer-request line (numbered by its key,
    // no order check). An order with an empty number is numbered by its key too. The number is
    // given in the insert's transaction. False after a reported error, with nothing saved.
    bool Add(bool bFromCT);
    // Saves the properties into the order Pk, stamping the session user and now. Refuses a closed
    // order and another declarant's order (with a message, or with bShowMsg false a reported
    // error numbered -2147221404).
    bool Update(bool bShowMsg = false);
    // Asks, then deletes the order Pk; refuses a closed order and another declarant's order.
    // *renuntat tells a "No" to the question from a refusal.
    bool Delete(bool *renuntat = nullptr);
    // Reads the order window's bound controls whose name (after "b") is exactly a column of
    // getRecordset(); nothing without a recordset. Errors reach the caller.
    void Controls2Prop(const QObject *form) override;
    // The number proposed for a new order: the largest key plus one.
    qint32 getNewPK() const;
    // True when a calculation note refers to the order Pk.
    bool EsteInchisa() const;
    // The one-row print record of the order Pk (NrCerere: its request's number as listed, "" for
    // none); none, after "Trebuie sa selectati o comanda", when no order is loaded.
    Recordset getPrintInfo(const QString &NrCerere) const;
    // Every order with its client (NUME), TipMarfa, Angajat and the marks Inchisa and Facturata
    // ('DA'/'NU', compared case-blind), filtered by the condition (may name those columns; '?' for
    // each of params). None after a reported error.
    Recordset getComenziByCriteria(const QString &sCriteria, const QList<Value> &params = {}) const;
    // 1-based position of the order's line in its transfer request (order of entry); 0 for none.
    qint16 GetPozitieCerereTransfer() const;
    // The warnings of the order check, as shown before a save; "" when there are none.
    QString Validare() const;
    // The refusal of a weight or a package count, as typed or as held: negative, not finite, or
    // beyond what its column holds; "" when it passes. Add and Update refuse the same.
    static QString RefuzGreutate(double kg);
    static QString RefuzNrColete(double colete);
    // "Valoarea este prea mare" for an amount beyond the money range (or no number); "" else.
    static QString RefuzValoare(double valoare);
    // The first of those refusals for the order as held; "" when it has none.
    QString RefuzValori() const;

private:
    Value agentStocat() const;
    void showValidare() const;
    // Shows the refusal of an absurd weight, package count or value; true when there was one.
    bool refuzValori() const;
    // The refusal when the stored order belongs to another declarant; "" when it does not.
    QString refuzDeclarant() const;

    Value m_ID_DevizaIntermediar = Value::null();
    Currency m_ValoareIntermediar;
    QString m_UserName;
    QDateTime m_DataValidare;
    QString m_ID_Deviza;
    Recordset m_Recordset;
    double m_Valoare = 0;
    qint32 m_ID_TipMarfa = 0;
    qint32 m_ID_Beneficiar = 0;
    qint32 m_Pk = 0;
    Value m_Nr = Value::null();
    QDate m_DataIntrare;
    QString m_Agent;
    bool m_IntrareDirecta = false;
    qint32 m_ID_CerereTransfer = 0;
    QString m_Expeditor;
    qint16 m_NrColete = 0;
    float m_Greutate = 0;
    QString m_NrDVI;
    QDate m_DataDVI;
    qint32 m_ID_Agent = 0;
};
